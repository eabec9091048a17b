/*
 * Turns a mail held in memory into a finished .eml file in a device folder. writeToFolder prepares
 * the folder, opens a hidden partial file, has build assemble a tree of GMime objects, writes that
 * tree out and renames the result into place. Attachment bytes are pulled from their streams
 * during the write, not while the tree is built, so a failing read shows up only then, through the
 * flag that build hands to each stream. GMime objects are reference counted: a local reference is
 * dropped once the container holds its own.
 */
#include "MailMessage.h"

#include <fcntl.h>
#include <gmime/gmime.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <vector>
#include <cstring>

#include "CFUUID.h"
#include "Clock.h"
#include "Device.h"
#include "MailAddresses.h"
#include "MappedDataStream.h"
#include "NSData.h"
#include "NSFileManager.h"
#include "NSString.h"

namespace {
// Line breaks in a value that becomes a header (file names may hold them) are blanks: a value
// is one header, never more.
std::string oneLine(const std::string& text) {
    std::string out = text;
    for (char& c : out)
        if (c == '\r' || c == '\n') c = ' ';
    return out;
}

// The text is a whole field and may hold several addresses; each one found becomes its own
// mailbox. target belongs to the message, so only the mailbox is unreffed here.
void addAddresses(GMimeMessage* message, GMimeAddressType type, const std::string& text) {
    InternetAddressList* target = g_mime_message_get_addresses(message, type);
    for (const auto& address : MailAddresses::mailboxes(text)) {
        InternetAddress* mailbox = internet_address_mailbox_new(nullptr, address.c_str());
        internet_address_list_add(target, mailbox);
        g_object_unref(mailbox);
    }
}

std::pair<std::string, std::string> splitType(const std::string& mime) {
    size_t slash = mime.find('/');
    // Both halves must be present: "image/png" gives image and png, while "png", "/png" and
    // "image/" all fall back to application/octet-stream.
    if (slash == std::string::npos || slash == 0 || slash + 1 >= mime.size()) return {"application", "octet-stream"};
    return {mime.substr(0, slash), mime.substr(slash + 1)};
}

// Builds the message; the caller unrefs it. failed is set by a failing attachment read.
GMimeMessage* build(const MailMessage& mail, bool* failed) {
    GMimeMessage* message = g_mime_message_new(TRUE);
    InternetAddress* from = internet_address_mailbox_new(mail.from.fullName.empty() ? nullptr : mail.from.fullName.c_str(),
                                                         mail.from.address.c_str());
    internet_address_list_add(g_mime_message_get_from(message), from);
    g_object_unref(from);
    addAddresses(message, GMIME_ADDRESS_TYPE_TO, mail.to);
    addAddresses(message, GMIME_ADDRESS_TYPE_CC, mail.cc);
    g_mime_message_set_subject(message, oneLine(mail.subject).c_str(), "utf-8");
    GDateTime* date = g_date_time_new_from_unix_local(static_cast<gint64>(Clock::shared().wallTime()));
    g_mime_message_set_date(message, date);
    g_date_time_unref(date);
    std::string domain = mail.from.address.substr(mail.from.address.find('@') + 1);
    char* messageId = g_mime_utils_generate_message_id(domain.c_str());
    g_mime_message_set_message_id(message, messageId);
    g_free(messageId);
    g_mime_object_set_header(GMIME_OBJECT(message), "MIME-Version", "1.0", nullptr);

    GMimeMultipart* mixed = g_mime_multipart_new_with_subtype("mixed");
    GMimeTextPart* body = g_mime_text_part_new_with_subtype(mail.bodyIsHTML ? "html" : "plain");
    g_mime_text_part_set_text(body, mail.body.c_str());
    g_mime_text_part_set_charset(body, "utf-8");
    g_mime_multipart_add(mixed, GMIME_OBJECT(body));
    g_object_unref(body);
    for (const auto& attachment : mail.attachments) {
        auto [type, subtype] = splitType(attachment.mimeType);
        GMimePart* part = g_mime_part_new_with_type(type.c_str(), subtype.c_str());
        g_mime_object_set_disposition(GMIME_OBJECT(part), GMIME_DISPOSITION_ATTACHMENT);
        g_mime_part_set_filename(part, oneLine(attachment.fileName).c_str());
        g_mime_part_set_content_encoding(part, GMIME_CONTENT_ENCODING_BASE64);
        // An attachment without data gets an empty NSData, because the stream reads the length of
        // its data without a null check. failed must stay valid until the message is written and
        // released.
        GMimeStream* source = mappedDataStreamNew(attachment.data ? attachment.data : NSData::make({}), failed);
        // DEFAULT says that the stream holds plain bytes; the base64 set on the part above is
        // applied as the message is written.
        GMimeDataWrapper* content = g_mime_data_wrapper_new_with_stream(source, GMIME_CONTENT_ENCODING_DEFAULT);
        g_object_unref(source);
        g_mime_part_set_content(part, content);
        g_object_unref(content);
        g_mime_multipart_add(mixed, GMIME_OBJECT(part));
        g_object_unref(part);
    }
    g_mime_message_set_mime_part(message, GMIME_OBJECT(mixed));
    g_object_unref(mixed);
    return message;
}
}  // namespace

std::string MailMessage::writeToFolder(const std::string& folder, std::string& why) const {
    MailAddresses::initLibrary();
    std::shared_ptr<NSError> error;
    bool isFolder = false;
    auto fm = NSFileManager::defaultManager();
    if (fm->fileExistsAtPath(folder, &isFolder) && !isFolder) {
        why = NSString::lastPathComponent(folder) + " is not a folder (" + folder + ")";
        return "";
    }
    if (!isFolder && !fm->createDirectoryAtPath(folder, true, 0755, &error)) {
        why = "cannot make " + folder + ": " + (error ? error->localizedDescription() : std::string("unknown error"));
        return "";
    }
    std::string name = CFUUID::create()->string() + ".eml";
    std::string finalPath = NSString::stringByAppendingPathComponent(folder, name);
    // "X.eml" is written as ".X.eml.partial", so a reader looking for names ending in .eml does
    // not pick up a half-written message. Both names lie in one folder, which keeps the later
    // rename within one file system.
    std::string partialPath = NSString::stringByAppendingPathComponent(folder, "." + name + ".partial");
    std::string partialHost = Device::shared().hostPath(partialPath);
    // O_EXCL makes the open fail if the partial name already exists, rather than writing into
    // another file.
    int fd = ::open(partialHost.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) {
        why = "cannot write in " + folder + ": " + std::strerror(errno);
        return "";
    }
    FILE* fp = ::fdopen(fd, "wb");
    if (!fp) {
        ::close(fd);
        ::unlink(partialHost.c_str());
        why = "cannot write in " + folder + ": " + std::strerror(errno);
        return "";
    }
    // Large writes: the message of a large attachment is mostly one long base64 body.
    std::vector<char> buffer(1 << 20);
    // stdio keeps using this buffer until the file is closed, so the vector has to outlive the
    // stream that owns fp.
    std::setvbuf(fp, buffer.data(), _IOFBF, buffer.size());
    bool readFailed = false;
    GMimeMessage* message = build(*this, &readFailed);
    GMimeStream* out = g_mime_stream_file_new(fp);   // owns fp from here
    GMimeFormatOptions* format = g_mime_format_options_new();
    g_mime_format_options_set_newline_format(format, GMIME_NEWLINE_FORMAT_DOS);
    bool ok = g_mime_object_write_to_stream(GMIME_OBJECT(message), format, out) >= 0;
    // The call stands left of && so that flush, and close after it, run even when an earlier step
    // failed; ok stays false once it is false.
    ok = g_mime_stream_flush(out) == 0 && ok;
    ok = g_mime_stream_close(out) == 0 && ok;
    g_mime_format_options_free(format);
    g_object_unref(out);
    g_object_unref(message);
    // readFailed is checked apart from ok, so a lost attachment rejects the file even if the
    // writer reported success.
    if (!ok || readFailed) {
        ::unlink(partialHost.c_str());
        why = readFailed ? "an attachment could not be read whole (the file changed after it was attached)"
                         : "the message could not be written in " + folder;
        return "";
    }
    // The final name appears only after a successful close, so whoever opens it finds the whole
    // message.
    if (::rename(partialHost.c_str(), Device::shared().hostPath(finalPath).c_str()) != 0) {
        why = std::string("cannot name the message in ") + folder + ": " + std::strerror(errno);
        ::unlink(partialHost.c_str());
        return "";
    }
    return finalPath;
}
