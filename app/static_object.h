// The base of the process-wide managers: Instance() is the one instance of
// the derived class, made on first use and destroyed at process exit. The
// managers stay ordinary classes, so tests construct their own.
#pragma once

template <typename T>
class CStaticObject {
public:
    static T& Instance() {
        static T instance;
        return instance;
    }

    virtual ~CStaticObject() = default;

protected:
    CStaticObject() = default;
    CStaticObject(const CStaticObject&) = delete;
    CStaticObject& operator=(const CStaticObject&) = delete;
};
