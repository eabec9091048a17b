#pragma once
#include "CGGeometry.h"
#include "NSObject.h"

// The device's screen: 320 by 568 points at scale 2 unless set otherwise.
class UIScreen : public NSObject {
public:
    static std::shared_ptr<UIScreen> mainScreen();
    CGRect bounds() const { return bounds_; }
    double scale() const { return scale_; }
    void setBounds(CGRect bounds) { bounds_ = bounds; }
    void setScale(double scale) { scale_ = scale; }
    std::string className() const override { return "UIScreen"; }

protected:
    // Answers "scale" by name.
    const MethodTable* methodTable() const override;

private:
    CGRect bounds_ = CGRectMake(0, 0, 320, 568);
    double scale_ = 2;
};
