#pragma once
#include <string>

#include "NSDictionary.h"

// A failure reported through an error out-parameter.
class NSError : public NSObject {
public:
    NSError(std::string domain, long long code, std::shared_ptr<NSDictionary> userInfo)
        : domain_(std::move(domain)), code_(code), userInfo_(userInfo ? std::move(userInfo) : NSDictionary::make()) {}
    // An error whose user info carries NSLocalizedDescriptionKey.
    static std::shared_ptr<NSError> make(std::string domain, long long code, const std::string& description);

    const std::string& domain() const { return domain_; }
    long long code() const { return code_; }
    std::shared_ptr<NSDictionary> userInfo() const { return userInfo_; }
    std::string localizedDescription() const;

    std::string className() const override { return "NSError"; }
    std::string description() const override;

private:
    std::string domain_;
    long long code_;
    std::shared_ptr<NSDictionary> userInfo_;
};

inline const char* const NSLocalizedDescriptionKey = "NSLocalizedDescription";
inline const char* const NSFilePathErrorKey = "NSFilePath";
inline const char* const NSUnderlyingErrorKey = "NSUnderlyingError";
inline const char* const NSCocoaErrorDomain = "NSCocoaErrorDomain";
inline const char* const NSPOSIXErrorDomain = "NSPOSIXErrorDomain";
