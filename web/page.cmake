# The web build's page: quindle.js and quindle.wasm from the same sources as the desktop game,
# the assets packed into quindle.data, and our own page beside them in QUINDLE_WEB_OUT.
set(QUINDLE_WEB_ASSETS "" CACHE PATH "Folder holding the natively made Graphics/ and Audio/")
set(QUINDLE_WEB_OUT "${CMAKE_BINARY_DIR}/page" CACHE PATH "Folder the page is written to")
if(NOT IS_DIRECTORY "${QUINDLE_WEB_ASSETS}/Graphics" OR NOT IS_DIRECTORY "${QUINDLE_WEB_ASSETS}/Audio")
  message(FATAL_ERROR "QUINDLE_WEB_ASSETS must hold the Graphics/ and Audio/ make-assets wrote")
endif()

# `$` does not survive the shells between CMake and emcc: these names go in a response file.
set(QUINDLE_WEB_RESPONSE ${CMAKE_BINARY_DIR}/sdl-library-functions.rsp)
file(WRITE ${QUINDLE_WEB_RESPONSE} "-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=$autoResumeAudioContext,$dynCall\n")

set_target_properties(quindle PROPERTIES
  RUNTIME_OUTPUT_DIRECTORY ${QUINDLE_WEB_OUT}
  SUFFIX ".js")
target_link_options(quindle PRIVATE
  "@${QUINDLE_WEB_RESPONSE}"
  # The game's sleeps return to the browser and come back where they left off.
  -sASYNCIFY -sASYNCIFY_STACK_SIZE=65536
  -sENVIRONMENT=web -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=67108864
  # The page starts the game on the player's click (browsers allow sound only after one).
  -sINVOKE_RUN=0 -sEXPORTED_RUNTIME_METHODS=callMain
  "--pre-js=${CMAKE_SOURCE_DIR}/web/pre.js"
  "--preload-file=${QUINDLE_WEB_ASSETS}/Graphics@/game/Graphics"
  "--preload-file=${QUINDLE_WEB_ASSETS}/Audio@/game/Audio")
set_property(TARGET quindle APPEND PROPERTY LINK_DEPENDS
  ${CMAKE_SOURCE_DIR}/web/pre.js ${QUINDLE_WEB_ASSETS}/.assets-made)

# The page itself: copied as it stands.
foreach(file index.html page.js page.css)
  configure_file(${CMAKE_SOURCE_DIR}/web/${file} ${QUINDLE_WEB_OUT}/${file} COPYONLY)
endforeach()
