find_package(TinyGLTF REQUIRED)
target_link_libraries(vantrel_platform PRIVATE TinyGLTF::TinyGLTF)
