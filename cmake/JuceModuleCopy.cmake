# For the scripts that compile a mended copy of one of JUCE's module sources in place of the
# installed one (Debian's JUCE is read-only).

# The one source of a JUCE module target whose path ends in file_name, for example
# "juce_gui_basics/juce_gui_basics.cpp", into out_source. Stops the configure step, naming the
# script, when the target is missing or does not compile exactly one such source.
function(wendle_find_juce_source script target file_name out_source)
    if(NOT TARGET ${target})
        message(FATAL_ERROR "${script}: JUCE defines no ${target} target")
    endif()
    get_target_property(_sources ${target} INTERFACE_SOURCES)
    string(REPLACE "." "\\." _pattern "${file_name}")
    list(FILTER _sources INCLUDE REGEX "/${_pattern}$")
    list(LENGTH _sources _count)
    if(NOT _count EQUAL 1)
        message(FATAL_ERROR "${script}: ${target} does not compile exactly one ${file_name} (found: ${_sources})")
    endif()
    set(${out_source} "${_sources}" PARENT_SCOPE)
endfunction()

# Compiles replacement instead of the target's source whose path ends in file_name.
function(wendle_replace_juce_source target file_name replacement)
    get_target_property(_sources ${target} INTERFACE_SOURCES)
    string(REPLACE "." "\\." _pattern "${file_name}")
    list(TRANSFORM _sources REPLACE ".*/${_pattern}$" "${replacement}")
    set_property(TARGET ${target} PROPERTY INTERFACE_SOURCES "${_sources}")
endfunction()

# Replaces one exact piece (old) of the text in text_var, read from file, with new; stops the
# configure step, naming the script and what was looked for, when the piece is not there: another
# JUCE needs the mend looked at again.
function(wendle_mend_text script file text_var what old new)
    string(FIND "${${text_var}}" "${old}" _at)
    if(_at EQUAL -1)
        message(FATAL_ERROR "${script}: the ${what} code was not found in ${file}. "
                            "This is not the JUCE 7.0.5 source that cmake/${script}.cmake mends; "
                            "check whether this JUCE still needs the mend and update the script.")
    endif()
    string(REPLACE "${old}" "${new}" _mended "${${text_var}}")
    set(${text_var} "${_mended}" PARENT_SCOPE)
endfunction()
