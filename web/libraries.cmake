# The web build's libraries: static archives built with emscripten by scripts/web-libs from
# Debian's source packages, given the names the desktop build's pkg-config targets have.
set(QUINDLE_WEB_LIBS "" CACHE PATH "Folder of the web libraries (scripts/web-libs prints it)")
if(NOT EXISTS "${QUINDLE_WEB_LIBS}/.complete")
  message(FATAL_ERROR "QUINDLE_WEB_LIBS must name the folder scripts/web-libs built")
endif()

function(quindle_web_library name)
  add_library(${name} INTERFACE IMPORTED)
  set(archives)
  foreach(archive ${ARGN})
    list(APPEND archives ${QUINDLE_WEB_LIBS}/lib/${archive})
  endforeach()
  set_target_properties(${name} PROPERTIES
    INTERFACE_INCLUDE_DIRECTORIES "${QUINDLE_WEB_LIBS}/include;${QUINDLE_WEB_LIBS}/include/SDL2"
    INTERFACE_LINK_LIBRARIES "${archives}")
endfunction()

quindle_web_library(PkgConfig::SDL2 libSDL2.a)
quindle_web_library(PkgConfig::PNG libpng16.a libz.a)
quindle_web_library(PkgConfig::VORBISFILE libvorbisfile.a libvorbis.a libogg.a)
