# Every outside library comes from Debian's packages (tools/setup installs them).
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(glm CONFIG REQUIRED)
find_package(nlohmann_json CONFIG REQUIRED)
find_package(SQLite3 REQUIRED)
find_package(SDL2 CONFIG REQUIRED)
find_package(OpenAL REQUIRED)
find_package(RecastNavigation REQUIRED)
# Bullet's own CMake config carries broken relative include paths; its .pc file is sound.
pkg_check_modules(BULLET REQUIRED IMPORTED_TARGET bullet)
if(SF_BUILD_TESTS)
  find_package(GTest REQUIRED)
endif()
if(SF_BUILD_BENCH)
  find_package(benchmark REQUIRED)
endif()
# The window build: GL through GLVND's libGL, Dear ImGui's archive (its backends included) and
# stb's shared library (PNG writing).
find_package(OpenGL REQUIRED COMPONENTS OpenGL)
pkg_check_modules(STB REQUIRED IMPORTED_TARGET stb)
# glTF models: tinygltf, header-only (on the system nlohmann-json).
find_path(TINYGLTF_INCLUDE_DIR tiny_gltf.h REQUIRED)
pkg_check_modules(IMGUI REQUIRED IMPORTED_TARGET imgui)
