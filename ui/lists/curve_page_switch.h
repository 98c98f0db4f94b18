// What the owner-drawn tree switches in the curve panel that holds it: the
// page shown (0 speed curve, 1 input lanes, 2 acceleration-sensor curves,
// 3 status panel, 4 template curve) and the template curve's curve. The
// curve panel implements it.
#pragma once

class CurvePageSwitch {
public:
    virtual ~CurvePageSwitch() = default;
    virtual void ShowPage(int page) = 0;
    virtual void SetTemplateCurveId(int id) = 0;
};
