# The plug-in's own sources, picked up per folder so that a new class needs no edit here.
file(GLOB WENDLE_SOURCES CONFIGURE_DEPENDS
    ${CMAKE_CURRENT_SOURCE_DIR}/processor/*.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/engine/*.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/editor/*.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/editor/widgets/*.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/update/*.cpp)

# Warnings for our own code only; JUCE's module sources are compiled without them.
set(WENDLE_WARNINGS -Wall -Wextra -Wshadow -Wno-missing-field-initializers)
