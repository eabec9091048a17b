// A run-time library for the tests: when it is loaded it makes the class "VelmoraTestWidget"
// known; its instances answer "answer" with 42. Unloading it takes the class away again.
#include "ClassRegistry.h"
#include "NSNumber.h"

namespace {
class VelmoraTestWidget : public NSObject {
public:
    std::string className() const override { return "VelmoraTestWidget"; }

protected:
    const MethodTable* methodTable() const override {
        static MethodTable table{nullptr, {{"answer", [](NSObject*, id) -> id { return NSNumber::make(42); }}}};
        return &table;
    }
};

struct Registration {
    Registration() {
        ClassRegistry::registerClass(
            std::make_shared<Class>("VelmoraTestWidget", [] { return std::make_shared<VelmoraTestWidget>(); }));
    }
    ~Registration() { ClassRegistry::unregisterClass("VelmoraTestWidget"); }
} registration;
}  // namespace
