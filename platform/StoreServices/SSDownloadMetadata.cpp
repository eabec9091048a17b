#include "SSDownloadMetadata.h"

#include "NSString.h"

namespace {
// Known by name from the start, like every class of the platform's frameworks.
[[maybe_unused]] const bool registered = [] {
    ClassRegistry::registerClass(
        std::make_shared<Class>("SSDownloadMetadata", [] { return std::make_shared<SSDownloadMetadata>(); }));
    return true;
}();
}  // namespace

void SSDownloadMetadata::initWithDictionary(const std::shared_ptr<NSDictionary>& dictionary) {
    values_ = NSDictionary::make();
    if (dictionary) values_->addEntriesFromDictionary(*dictionary);
}

std::shared_ptr<SSDownloadMetadata> SSDownloadMetadata::metadataWithDictionary(
    const std::shared_ptr<NSDictionary>& dictionary) {
    auto cls = NSClassFromString("SSDownloadMetadata");
    auto metadata = cls ? cast<SSDownloadMetadata>(cls->newInstance()) : nullptr;
    if (metadata) metadata->initWithDictionary(dictionary);
    return metadata;
}

std::shared_ptr<NSDictionary> SSDownloadMetadata::dictionary() const {
    auto copy = NSDictionary::make();
    copy->addEntriesFromDictionary(*values_);
    return copy;
}

std::string SSDownloadMetadata::description() const {
    return "<SSDownloadMetadata " + values_->description() + ">";
}

std::optional<std::string> SSDownloadMetadata::textForKey(const std::string& key) const {
    auto text = cast<NSString>(values_->objectForKey(key));
    if (!text) return std::nullopt;
    return text->string();
}

void SSDownloadMetadata::setTextForKey(const std::optional<std::string>& value, const std::string& key) {
    values_->setObject(value ? NSString::make(*value) : nullptr, key);
}
