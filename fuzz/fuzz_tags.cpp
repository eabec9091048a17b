// The tag reader on arbitrary bytes: the file is read for its tags, duration and artwork as the
// search and the queue read it, under the name of one of the extensions the first byte picks.
// Nothing may crash, hang or allocate without bound.
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "CoreDataHelper.h"
#include "Device.h"
#include "FileSearch.h"
#include "ID3Tag.h"
#include "ID3TagParser.h"
#include "NSBundle.h"
#include "NSFileManager.h"
#include "NSThread.h"

namespace fs = std::filesystem;

namespace {
std::string root;
// Built once and reused for each input, so the setup cost is not paid per run. What an input
// leaves in its context must therefore be cleared after it.
std::shared_ptr<ID3TagParser> parser;
// The empty entry gives a file without an extension, named just "input".
const char* const kExtensions[] = {".mp3", ".m4a", ".wav", ".aif", "", ".mp4"};
}  // namespace

// libFuzzer calls this once before the first input. The device root must be set before the helper
// works out and creates its directory.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    NSThread::markMainThread();
    std::string pattern = (fs::temp_directory_path() / "velmora-fuzz-tags-XXXXXX").string();
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back(0);
    if (!::mkdtemp(buffer.data())) abort();
    root = buffer.data();
    for (const char* dir : {"/var/mobile/Media", "/var/mobile/Library/Caches", "/tmp/images", "/System/Library/CoreServices"})
        fs::create_directories(root + dir);
    Device::shared().setRoot(root);
    Device::shared().setSystemVersion("10.3.3");
    NSBundle::setMainBundleHostPath(VELMORA_APP_BUNDLE);

    auto helper = CoreDataHelper::make();
    helper->setInitialDirectoryPath();
    NSFileManager::defaultManager()->createDirectoryAtPath(helper->directoryPath()->path(), true);
    helper->setEntityName("AudioApp");
    helper->setSectionNameKeyPath("uppercaseFirstLetterOfName");
    helper->setSortKeyNamesAndSorters({{"appName", "localizedCaseInsensitiveCompare:"}});
    parser = ID3TagParser::make();
    parser->setCoreDataHelper(helper);
    return 0;
}

// The first byte chooses the name and the rest becomes the file. A first byte of 10 gives 10 % 6 =
// 4, the empty extension. An empty input has no byte to choose with and is skipped, while a single
// byte produces an empty file.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    std::string path = std::string("/var/mobile/Media/input") + kExtensions[data[0] % std::size(kExtensions)];
    {
        // The inner block closes the stream, and so flushes it, before the parser opens the file.
        std::ofstream out(root + path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data + 1), static_cast<std::streamsize>(size - 1));
    }
    auto url = NSURL::URLWithSchemeHostPath("file", "localhost", path);
    if (auto tag = parser->parseAudioFileForID3Tag(url)) {
        ID3TagParser::convertAudiofileDurationToString(tag->approxDuration());
    }
    // Runs whether or not a tag was found, so that the artwork code also sees files the parser
    // turns down.
    ID3TagParser::saveArtworksForFileAtPathToPathWithQuality(path, "/tmp/images/artwork.jpg", 0.5);
    FileSearch::extraCheck(path);
    // Drops the objects this input put into the shared context, so that memory does not pile up
    // and one input does not influence the next.
    parser->coreDataHelper()->managedObjectContext()->reset();
    fs::remove(root + path);
    return 0;
}
