# The developer overlay: Dear ImGui with its SDL2 and OpenGL 3 back ends (all in Debian's libimgui).
pkg_check_modules(IMGUI REQUIRED IMPORTED_TARGET imgui)
# Game code draws its own overlay views with ImGui calls inside the overlay hook.
target_link_libraries(vantrel_platform PUBLIC PkgConfig::IMGUI)
