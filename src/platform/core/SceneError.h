#pragma once

#include <stdexcept>

// Bad scene or template content. Thrown only inside the loader and caught by its callers; the message
// names the file, the object, the component and the field.
class SceneError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
