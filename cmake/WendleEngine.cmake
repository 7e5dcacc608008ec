# Build settings of the real-time engine (engine/*.cpp), included after the plug-in target exists.

# The onset detectors' frame transform. FFTW is GPL: a plug-in linked to it is distributed under
# the GPL, and it needs FFTW's single-precision library at run time (Debian: libfftw3-single3).
# OFF falls back to JUCE's own FFT, which is slower.
option(WENDLE_USE_FFTW "Link FFTW (single precision) for the detectors' FFT" ON)

if(WENDLE_USE_FFTW)
    pkg_check_modules(WENDLE_FFTW REQUIRED IMPORTED_TARGET fftw3f)
    target_link_libraries(OrvoWendle PUBLIC PkgConfig::WENDLE_FFTW)
    target_compile_definitions(OrvoWendle PUBLIC WENDLE_USE_FFTW=1)
else()
    target_compile_definitions(OrvoWendle PUBLIC WENDLE_USE_FFTW=0)
endif()

# Math functions need not set errno: sqrt and friends then inline and vectorise. NaN, infinity
# and denormal handling stay IEEE (no -ffast-math).
file(GLOB WENDLE_ENGINE_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/engine/*.cpp)
set_property(SOURCE ${WENDLE_ENGINE_SOURCES} APPEND PROPERTY COMPILE_OPTIONS -fno-math-errno)
