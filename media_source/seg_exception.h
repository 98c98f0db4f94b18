// The modules' own exception, thrown by value and caught by reference around
// every file check. Note the order: the constructor takes the detail first,
// the accessors are the message first and the detail second.
#pragma once

#include <string>

class SegException {
public:
    SegException(std::string detail, std::string message);
    virtual ~SegException();

    virtual const std::string& Message() const;
    virtual const std::string& Detail() const;

private:
    std::string m_message;
    std::string m_detail;
};
