#pragma once
// One metadata item of an asset: its key in its own key space, the common key it also answers
// to, its value (a text, a number, data, or for old ID3 pictures a dictionary with "data") and
// its extra attributes. iTunes items carry "dataType": the well-known type of their data atom
// (0 implicit, 1 UTF-8, 2 UTF-16, 13 JPEG, 14 PNG, 21 big-endian signed integer, ...).
#include <cstdint>
#include <string>
#include <vector>

#include "NSArray.h"
#include "NSData.h"
#include "NSDictionary.h"
#include "NSNumber.h"
#include "NSString.h"

class AVMetadataItem : public NSObject {
public:
    AVMetadataItem(std::string key, std::string keySpace, std::string commonKey, id value,
                   std::shared_ptr<NSDictionary> extraAttributes, std::shared_ptr<NSData> rawData)
        : key_(std::move(key)), keySpace_(std::move(keySpace)), commonKey_(std::move(commonKey)), value_(std::move(value)),
          extraAttributes_(std::move(extraAttributes)), rawData_(std::move(rawData)) {}

    // The items of an array whose key and key space match. An empty key or key space matches
    // any; in the common key space the items' common keys are compared.
    static std::shared_ptr<NSArray> metadataItemsFromArrayWithKeyKeySpace(const std::shared_ptr<NSArray>& items,
                                                                          const std::string& key,
                                                                          const std::string& keySpace);

    const std::string& key() const { return key_; }
    const std::string& keySpace() const { return keySpace_; }
    const std::string& commonKey() const { return commonKey_; }   // "" when it has none
    const id& value() const { return value_; }
    // The value as a text: a text as it is, a number in decimal; nil for data.
    std::shared_ptr<NSString> stringValue() const;
    // The value as data: the bytes of data values and of integers as stored; nil for a text.
    std::shared_ptr<NSData> dataValue() const;
    std::shared_ptr<NSNumber> numberValue() const;
    const std::shared_ptr<NSDictionary>& extraAttributes() const { return extraAttributes_; }

    std::string className() const override { return "AVMetadataItem"; }
    std::string description() const override;

private:
    std::string key_, keySpace_, commonKey_;
    id value_;
    std::shared_ptr<NSDictionary> extraAttributes_;
    std::shared_ptr<NSData> rawData_;
};
