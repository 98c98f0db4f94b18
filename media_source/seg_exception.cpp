/*
 * Holds a message and a detail text; the accessors return references that live only as long as the
 * exception.
 */
#include "media_source/seg_exception.h"

#include <utility>

SegException::SegException(std::string detail, std::string message)
    : m_message(std::move(message)), m_detail(std::move(detail)) {}

SegException::~SegException() = default;

const std::string& SegException::Message() const { return m_message; }

const std::string& SegException::Detail() const { return m_detail; }
