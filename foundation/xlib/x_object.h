// Root of the utility library's classes: carries a caller-defined tag that
// nothing in the library interprets.
#pragma once

#include <cstdint>

class xObject {
public:
    xObject() = default;
    xObject(const xObject& other) : tag_(other.tag_) {}
    // Assignment copies the value of a derived class, never the tag.
    xObject& operator=(const xObject&) { return *this; }
    virtual ~xObject();

    int32_t GetTag() const { return tag_; }
    void SetTag(int32_t tag) { tag_ = tag; }

private:
    int32_t tag_ = 0;
};
