# The browser build's libraries: the same ones, built for WebAssembly by tools/web_libs into one
# prefix (SF_WEB_PREFIX). Each gets the target name the native build's find modules give it, so
# the folders' CMakeLists stay the same for both builds. OpenGL and OpenAL are emscripten's own.
set(SF_WEB_PREFIX "${PROJECT_SOURCE_DIR}/build/web-libs/prefix" CACHE PATH "The wasm libraries (tools/web_libs)")
if(NOT EXISTS "${SF_WEB_PREFIX}/lib/libSDL2.a")
  message(FATAL_ERROR "No wasm libraries in ${SF_WEB_PREFIX}: run tools/web_libs (tools/web runs it)")
endif()
set(_inc "${SF_WEB_PREFIX}/include")
set(_lib "${SF_WEB_PREFIX}/lib")

find_package(Threads REQUIRED)

function(sf_web_library name)
  cmake_parse_arguments(ARG "" "" "LIBS;INCLUDES;DEPS" ${ARGN})
  add_library(${name} INTERFACE IMPORTED GLOBAL)
  set(libs)
  foreach(lib ${ARG_LIBS})
    list(APPEND libs "${_lib}/lib${lib}.a")
  endforeach()
  set_target_properties(${name} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${ARG_INCLUDES}"
                                           INTERFACE_LINK_LIBRARIES "${libs};${ARG_DEPS}")
endfunction()

sf_web_library(glm::glm INCLUDES "${_inc}")
sf_web_library(nlohmann_json::nlohmann_json INCLUDES "${_inc}")
sf_web_library(SQLite::SQLite3 LIBS sqlite3 INCLUDES "${_inc}")
sf_web_library(SDL2::SDL2 LIBS SDL2 INCLUDES "${_inc}/SDL2")
# Emscripten's OpenAL on Web Audio; the two extension headers it lacks are in the prefix.
sf_web_library(OpenAL::OpenAL INCLUDES "${_inc}" DEPS "-lopenal")
sf_web_library(RecastNavigation::Recast LIBS Recast INCLUDES "${_inc}/recastnavigation")
sf_web_library(RecastNavigation::Detour LIBS Detour INCLUDES "${_inc}/recastnavigation" DEPS RecastNavigation::Recast)
sf_web_library(RecastNavigation::DetourCrowd LIBS DetourCrowd INCLUDES "${_inc}/recastnavigation"
               DEPS RecastNavigation::Detour)
sf_web_library(PkgConfig::BULLET LIBS BulletDynamics BulletCollision LinearMath INCLUDES "${_inc}/bullet")
# WebGL 2 is GLES 3.0: the renderer takes the GLES header and the GLSL ES dialect.
sf_web_library(OpenGL::GL INCLUDES "" DEPS "-sMAX_WEBGL_VERSION=2;-sMIN_WEBGL_VERSION=2")
set_property(TARGET OpenGL::GL PROPERTY INTERFACE_COMPILE_DEFINITIONS SF_GLES3)
sf_web_library(PkgConfig::IMGUI LIBS imgui INCLUDES "${_inc}/imgui")

# stb ships as headers here; its implementations, which Debian's libstb carries natively.
add_library(sf_web_stb STATIC "${CMAKE_CURRENT_LIST_DIR}/web/stb_implementations.c")
target_include_directories(sf_web_stb PUBLIC "${_inc}/stb" "${_inc}")
target_compile_options(sf_web_stb PRIVATE -pthread)
add_library(PkgConfig::STB ALIAS sf_web_stb)

# glTF models: tinygltf's one header, copied into the prefix from the -dev package.
set(TINYGLTF_INCLUDE_DIR "${_inc}/tinygltf")
