# cmake -P: the configure-time rule for WENDLE_UPDATE_SERVER, on a table of addresses.
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/WendleAddressRules.cmake)

set(accepted
    "https://updates.orvo-synth.example"
    "https://example.com:8443/base/"
    "https://[2001:db8::1]/"
    "http://127.0.0.1"
    "http://127.0.0.1:8080"
    "http://localhost:1234/x"
    "http://[::1]:99/api")

set(refused
    ""
    "http://updates.orvo-synth.example"
    "http://127.0.0.2:80"
    "http://127.0.0.1.evil.example"
    "http://localhost.evil.example"
    "http://127.0.0.1@evil.example"
    "http://[::2]"
    "ftp://example.com"
    "https://"
    "https:///x"
    "//example.com"
    "https://exa mple.com")

set(wrong "")
foreach(address IN LISTS accepted)
    wendle_is_allowed_update_server("${address}" allowed)
    if(NOT allowed)
        string(APPEND wrong "  refused: ${address}\n")
    endif()
endforeach()
foreach(address IN LISTS refused)
    wendle_is_allowed_update_server("${address}" allowed)
    if(allowed)
        string(APPEND wrong "  accepted: ${address}\n")
    endif()
endforeach()

if(wrong)
    message(FATAL_ERROR "update server rule:\n${wrong}")
endif()
