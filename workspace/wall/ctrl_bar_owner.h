// What the control bar asks of the wall that owns it.
#pragma once

class CtrlBarOwner {
public:
    virtual ~CtrlBarOwner() = default;
    // The play rate as a power of two, -8 to 8; 0 is normal speed.
    virtual int GetPlayRate() const = 0;
};
