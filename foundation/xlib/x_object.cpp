#include "foundation/xlib/x_object.h"

// Out of line so that the class has one home for its virtual table.
xObject::~xObject() = default;
