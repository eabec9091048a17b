#include "NSError.h"

#include "NSString.h"

std::shared_ptr<NSError> NSError::make(std::string domain, long long code, const std::string& description) {
    return std::make_shared<NSError>(std::move(domain), code,
                                     NSDictionary::make({{NSLocalizedDescriptionKey, NSStr(description)}}));
}

std::string NSError::localizedDescription() const {
    std::string text = userInfo_->stringForKey(NSLocalizedDescriptionKey);
    if (!text.empty()) return text;
    return NSString::stringWithFormat("The operation couldn't be completed. (%@ error %lld.)", domain_, code_);
}

std::string NSError::description() const {
    return NSString::stringWithFormat("Error Domain=%@ Code=%lld \"%@\" UserInfo=%@", domain_, code_,
                                      localizedDescription(), userInfo_);
}
