# The text download (CurlWebText) and the address check run on libcurl.
find_package(CURL REQUIRED)
target_link_libraries(vantrel_platform PRIVATE CURL::libcurl)
