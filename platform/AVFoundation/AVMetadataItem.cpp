/*
 * Searches lists of metadata items and gives an item's value as text, data or number. The
 * accessors go by the value's actual class and answer nil when it does not fit.
 */
#include "AVMetadataItem.h"

#include "AVMetadataFormat.h"
#include "NSNumber.h"

std::shared_ptr<NSArray> AVMetadataItem::metadataItemsFromArrayWithKeyKeySpace(const std::shared_ptr<NSArray>& items,
                                                                               const std::string& key,
                                                                               const std::string& keySpace) {
    auto result = NSArray::make();
    // Nil items give an empty array, not nil.
    if (!items) return result;
    bool common = keySpace == AVMetadataKeySpaceCommon;
    for (const id& object : *items) {
        auto item = cast<AVMetadataItem>(object);
        // Objects of other classes are passed over.
        if (!item) continue;
        if (common) {
            // Items without a common key are left out even when the key is empty and so matches
            // any.
            if (item->commonKey().empty()) continue;
            if (!key.empty() && item->commonKey() != key) continue;
        } else {
            if (!keySpace.empty() && item->keySpace() != keySpace) continue;
            if (!key.empty() && item->key() != key) continue;
        }
        result->addObject(item);
    }
    return result;
}

std::shared_ptr<NSString> AVMetadataItem::stringValue() const {
    if (auto text = cast<NSString>(value_)) return text;
    // A number 120 answers with its decimal text.
    if (auto number = cast<NSNumber>(value_)) return NSStr(number->description());
    return nullptr;
}

std::shared_ptr<NSData> AVMetadataItem::dataValue() const {
    if (auto data = cast<NSData>(value_)) return data;
    // The number object has lost the stored bytes, so the raw data kept beside it is returned,
    // which may be nil.
    if (cast<NSNumber>(value_)) return rawData_;
    return nullptr;
}

std::shared_ptr<NSNumber> AVMetadataItem::numberValue() const {
    return cast<NSNumber>(value_);
}

std::string AVMetadataItem::description() const {
    return NSString::stringWithFormat("<AVMetadataItem key=%@ keySpace=%@ commonKey=%@ value=%@>", key_, keySpace_,
                                      commonKey_.empty() ? std::string("(null)") : commonKey_, value_);
}
