// Base of the utility library's process-wide objects: GetInstance() hands out
// one object of the derived class, built by its default constructor on first
// use and destroyed at exit.
#pragma once

#include "foundation/xlib/x_object.h"

template <typename T>
class xSingleInstance : public xObject {
public:
    static T& GetInstance() {
        static T instance;
        return instance;
    }

protected:
    xSingleInstance() = default;
};
