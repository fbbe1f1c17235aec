# The browser build's page: the game's wasm and js beside our own page (web/), the content and
# the UI font packed into one preloaded data file, and the long battle music left out of it (the
# page fetches that once the menus are up). Everything a host serves lands in <build>/site.

set(SF_WEB_SITE_DIR "${CMAKE_BINARY_DIR}/site")
# Pre-started Web Workers: every thread the game makes at once (the shared pool, a scene load,
# the sound loads) finds one ready, so none waits for the page's event loop to start it.
set(SF_WEB_THREADS 16)
set(SF_WEB_FONT "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf")

function(sf_web_page target)
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${SF_WEB_SITE_DIR}" SUFFIX ".js")
  # In the browser's file system: the content at /content, the build's recorded sounds at
  # /library, the saved data (IndexedDB, mounted by the page) at /data.
  target_compile_definitions(${target} PRIVATE SF_DEFAULT_CONTENT_DIR="/content" SF_LIBRARY_CONTENT_DIR="/library")
  if(NOT EXISTS "${SF_WEB_FONT}")
    message(FATAL_ERROR "The UI font ${SF_WEB_FONT} is missing (fonts-dejavu-core; tools/setup installs it)")
  endif()
  target_link_options(${target} PRIVATE
    "-sPTHREAD_POOL_SIZE=${SF_WEB_THREADS}"
    -sINITIAL_MEMORY=268435456 -sALLOW_MEMORY_GROWTH=1 -sMAXIMUM_MEMORY=2147483648
    -sENVIRONMENT=web,worker -sEXIT_RUNTIME=0 -sFORCE_FILESYSTEM=1 -lidbfs.js
    "-sEXPORTED_RUNTIME_METHODS=['FS','addRunDependency','removeRunDependency','ccall','UTF8ToString']"
    -sMODULARIZE=0 -sINVOKE_RUN=1
    "SHELL:--preload-file ${SF_SOURCE_ROOT}/content@/content"
    "SHELL:--preload-file ${SF_LIBRARY_CONTENT_DIR}@/library"
    "SHELL:--preload-file ${SF_WEB_FONT}@${SF_WEB_FONT}"
    "SHELL:--exclude-file *music_battle*"
    "SHELL:--exclude-file *.made")
  # The data file must be made again when the content changes: link again on any content file.
  file(GLOB_RECURSE content_files CONFIGURE_DEPENDS "${SF_SOURCE_ROOT}/content/*")
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${content_files} "${SF_LIBRARY_CONTENT_DIR}/.made")
  file(GLOB page_files CONFIGURE_DEPENDS "${SF_SOURCE_ROOT}/web/*")
  # Copied on every build (only what changed), so an edit of the page needs no relink.
  add_custom_target(sf_web_site ALL
    COMMAND "${CMAKE_COMMAND}" -E make_directory "${SF_WEB_SITE_DIR}/music"
    COMMAND "${CMAKE_COMMAND}" -E copy_if_different ${page_files} "${SF_WEB_SITE_DIR}/"
    COMMAND "${CMAKE_COMMAND}" -E copy_if_different "${SF_LIBRARY_CONTENT_DIR}/sounds/library/music_battle1.ogg"
                                       "${SF_LIBRARY_CONTENT_DIR}/sounds/library/music_battle2.ogg"
                                       "${SF_WEB_SITE_DIR}/music/"
    DEPENDS ${target}
    COMMENT "The page and the late music beside the game in ${SF_WEB_SITE_DIR}")
endfunction()
