# The update check fetches the text of the update banner, and the link behind its DOWNLOAD, from
# the update server: over plain http anyone on the way could write both. So the server is asked
# over https only, with one exception for local tests: a server on this machine's loopback
# interface (127.0.0.1, localhost or [::1], any port). The plug-in applies the same rule again
# when it runs (isAllowedUpdateServer in update/LaunchableLink.h).
function(wendle_is_allowed_update_server address result)
    set(allowed FALSE)
    if(address MATCHES "^https://[A-Za-z0-9[][^ \t\r\n]*$")
        set(allowed TRUE)
    elseif(address MATCHES "^http://(127\\.0\\.0\\.1|localhost|\\[::1\\])(:[0-9]+)?(/[^ \t\r\n]*)?$")
        set(allowed TRUE)
    endif()
    set(${result} ${allowed} PARENT_SCOPE)
endfunction()

function(wendle_require_allowed_update_server address)
    wendle_is_allowed_update_server("${address}" allowed)
    if(NOT allowed)
        message(FATAL_ERROR "WENDLE_UPDATE_SERVER must be an https:// address (plain http:// only on this "
                            "machine's loopback interface, 127.0.0.1, localhost or [::1], for local tests), "
                            "not \"${address}\"")
    endif()
endfunction()
