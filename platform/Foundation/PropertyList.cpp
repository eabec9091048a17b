/*
 * Converts between libplist's node trees and Foundation objects by two recursive walks, fromNode
 * for reading and toNode for writing. Reading copies each value out, so the node tree can be freed
 * as soon as the walk ends; writing builds a tree, prints it as XML or binary and frees it. Bad
 * input raises an exception on the reading side, while the writing side reports failure as an
 * empty text or false. The file functions are thin layers over parse and serialize.
 */
#include "PropertyList.h"

#include <plist/plist.h>

#include <cstdint>
#include <cstdlib>

#include "NSArray.h"
#include "NSData.h"
#include "NSDate.h"
#include "NSDictionary.h"
#include "NSFileManager.h"
#include "NSNumber.h"
#include "NSString.h"

namespace {

// The result shares nothing with the node. A kind without a case here gives nil, which containers
// leave out and parse reports as an error when it is the root.
id fromNode(plist_t node) {
    switch (plist_get_node_type(node)) {
        case PLIST_BOOLEAN: {
            uint8_t v = 0;
            plist_get_bool_val(node, &v);
            return NSNumber::make(v != 0);
        }
        case PLIST_UINT: {
            uint64_t v = 0;
            plist_get_uint_val(node, &v);
            if (v > static_cast<uint64_t>(INT64_MAX)) return NSNumber::make(static_cast<long long>(v));
            return NSNumber::make(static_cast<long long>(v));
        }
        case PLIST_REAL: {
            double v = 0;
            plist_get_real_val(node, &v);
            return NSNumber::make(v);
        }
        case PLIST_STRING: {
            char* v = nullptr;
            plist_get_string_val(node, &v);
            std::string s = v ? v : "";
            // libplist hands out an allocated copy of the text, which the caller must free; s has
            // its own copy by then. Keys and data below follow the same rule.
            std::free(v);
            return NSStr(s);
        }
        case PLIST_KEY: {
            char* v = nullptr;
            plist_get_key_val(node, &v);
            std::string s = v ? v : "";
            std::free(v);
            return NSStr(s);
        }
        case PLIST_DATA: {
            char* v = nullptr;
            uint64_t length = 0;
            plist_get_data_val(node, &v, &length);
            auto data = NSData::make(v, static_cast<size_t>(length));
            std::free(v);
            return data;
        }
        case PLIST_DATE: {
            int32_t sec = 0, usec = 0;
            plist_get_date_val(node, &sec, &usec);
            // Dates are seconds from the platform's reference date plus microseconds: sec 10 and
            // usec 250000 give 10.25.
            return std::make_shared<NSDate>(sec + usec / 1e6);
        }
        case PLIST_ARRAY: {
            auto array = NSArray::make();
            uint32_t n = plist_array_get_size(node);
            // An item that cannot be converted is skipped, so the items after it move down by one.
            for (uint32_t i = 0; i < n; ++i)
                if (auto item = fromNode(plist_array_get_item(node, i))) array->addObject(item);
            return array;
        }
        case PLIST_DICT: {
            auto dict = NSDictionary::make();
            plist_dict_iter it = nullptr;
            plist_dict_new_iter(node, &it);
            // The iterator signals its end with a null value, not through a return code. Each key
            // is an allocated copy to free, whereas value still belongs to the tree and must not
            // be freed.
            for (;;) {
                char* key = nullptr;
                plist_t value = nullptr;
                plist_dict_next_item(node, it, &key, &value);
                if (!value) {
                    std::free(key);
                    break;
                }
                if (auto object = fromNode(value)) dict->setObject(object, key ? key : "");
                std::free(key);
            }
            // The iterator is a separate allocation that freeing the tree would not release.
            std::free(it);
            return dict;
        }
        default:
            return nullptr;
    }
}

// The caller owns the returned node. Once a child is added to an array or dictionary its parent
// owns it, so freeing the root frees everything. Nil and unsupported objects give null.
plist_t toNode(const id& object) {
    if (auto s = cast<NSString>(object)) return plist_new_string(s->string().c_str());
    if (auto n = cast<NSNumber>(object)) {
        // The kind decides the node type, so a boolean is written as true or false and not as 1 or
        // 0.
        switch (n->kind()) {
            case NSNumber::Kind::Bool: return plist_new_bool(n->boolValue());
            case NSNumber::Kind::Real: return plist_new_real(n->doubleValue());
            default: return plist_new_uint(static_cast<uint64_t>(n->longLongValue()));
        }
    }
    if (auto d = cast<NSData>(object))
        return plist_new_data(reinterpret_cast<const char*>(d->bytes().data()), d->length());
    if (auto d = cast<NSDate>(object)) {
        double t = d->timeIntervalSinceReferenceDate();
        // The cast cuts toward zero, so the fraction keeps the sign of the whole: -1.5 becomes sec
        // -1 and usec -500000, which fromNode adds back to -1.5.
        int32_t sec = static_cast<int32_t>(t);
        return plist_new_date(sec, static_cast<int32_t>((t - sec) * 1e6));
    }
    if (auto a = cast<NSArray>(object)) {
        plist_t node = plist_new_array();
        // Items without a node form are left out, as on reading, and the rest is still written.
        for (const auto& item : *a)
            if (plist_t child = toNode(item)) plist_array_append_item(node, child);
        return node;
    }
    if (auto d = cast<NSDictionary>(object)) {
        plist_t node = plist_new_dict();
        for (const auto& key : d->allKeys())
            if (plist_t child = toNode(d->objectForKey(key))) plist_dict_set_item(node, key.c_str(), child);
        return node;
    }
    return nullptr;
}

}  // namespace

id PropertyList::parse(const std::string& bytes, const std::string& nameForErrors) {
    if (bytes.empty()) NSException::raise(NSInvalidArgumentException, nameForErrors + ": empty property list");
    // libplist takes a 32-bit length; without this test the cast below would cut a larger size and
    // only part of the text would be parsed.
    if (bytes.size() > UINT32_MAX) NSException::raise(NSInvalidArgumentException, nameForErrors + ": too large");
    plist_t root = nullptr;
    // libplist works out from the bytes whether they are XML or binary. root stays null when
    // neither can be read.
    plist_from_memory(bytes.data(), static_cast<uint32_t>(bytes.size()), &root);
    if (!root) NSException::raise(NSInvalidArgumentException, nameForErrors + ": not a property list");
    id result = fromNode(root);
    // Freed before the result is tested, so that raising the exception below does not leak the
    // tree.
    plist_free(root);
    if (!result) NSException::raise(NSInvalidArgumentException, nameForErrors + ": not a property list");
    return result;
}

id PropertyList::readFile(const std::string& devicePath) {
    auto data = NSData::dataWithContentsOfFile(devicePath);
    // The file is looked up again only to choose the message, telling a missing file from one that
    // exists but gives no data.
    if (!data)
        NSException::raise(NSInvalidArgumentException,
                           devicePath + (NSFileManager::defaultManager()->fileExistsAtPath(devicePath) ? ": cannot be read"
                                                                                                     : ": no such file"));
    return parse(std::string(data->bytes().begin(), data->bytes().end()), devicePath);
}

std::string PropertyList::serialize(const id& root, bool binary) {
    plist_t node = toNode(root);
    // An empty text is the failure signal here: the root was nil or of a kind that has no node
    // form.
    if (!node) return "";
    char* out = nullptr;
    uint32_t length = 0;
    if (binary) plist_to_bin(node, &out, &length);
    else plist_to_xml(node, &out, &length);
    // A null buffer becomes an empty text, so a failed conversion looks the same to the caller as
    // a root that has no node. The length is passed because binary output may hold zero bytes.
    std::string bytes(out ? out : "", out ? length : 0);
    std::free(out);
    plist_free(node);
    return bytes;
}

bool PropertyList::writeFile(const id& root, const std::string& devicePath, bool binary) {
    std::string bytes = serialize(root, binary);
    // Stops before the file is touched, so a failed conversion does not replace an existing file
    // with an empty one.
    if (bytes.empty()) return false;
    return NSData::make(bytes.data(), bytes.size())->writeToFile(devicePath, true);
}
