// tags.read_ratio: the tag reading of 2,000 mixed files (MP3, M4A, WAV) through the reader into
// a context, against a plain TagLib loop that reads the same fields (title, album, artist,
// genre, composer, date, copyright, track, duration) of the same files.
// magic.memory_growth_mib: growth of resident memory from the 200th to the 2,000th content
// test of a file without extension.
#include <stdlib.h>
#include <taglib/fileref.h>
#include <taglib/tpropertymap.h>

#include <filesystem>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "CoreDataHelper.h"
#include "Device.h"
#include "FileSearch.h"
#include "HostLibraries.h"
#include "ID3Tag.h"
#include "ID3TagParser.h"
#include "NSBundle.h"
#include "NSFileManager.h"
#include "NSThread.h"

namespace fs = std::filesystem;

namespace {

// A count from Bench::size, which is given 2000 and 60. Both measurements use it, so the comments
// below take 2,000 files as their example.
const int kFiles = Bench::size(2000, 60);

std::string fixture(const std::string& name) { return std::string(VELMORA_SOURCE_DIR) + "/tests/fixtures/" + name; }

// Builds a temporary folder tree that stands for the device's file system and points Device at it.
// Both measurements need this first, since they copy files into these folders and name them by
// device path. The host path is returned so that main can delete the tree.
std::string makeDevice() {
    std::string pattern = (fs::temp_directory_path() / "velmora-bench-tags-XXXXXX").string();
    std::vector<char> buffer(pattern.begin(), pattern.end());
    // mkdtemp needs a terminated, writable string, because it replaces the XXXXXX in place.
    buffer.push_back(0);
    if (!::mkdtemp(buffer.data())) throw std::runtime_error("cannot make a device");
    std::string root = buffer.data();
    for (const char* dir : {"/var/mobile/Media", "/var/mobile/Library/Caches", "/usr/lib", "/tmp", "/System/Library/CoreServices"})
        fs::create_directories(root + dir);
    Device::shared().setRoot(root);
    Device::shared().setSystemVersion("10.3.3");
    NSBundle::setMainBundleHostPath(VELMORA_APP_BUNDLE);
    return root;
}

// Makes a helper with its store folder in place. The directory path is set before it is asked for,
// and the entity, section key path and sorter are set before the results controller is requested.
std::shared_ptr<CoreDataHelper> makeHelper() {
    auto helper = CoreDataHelper::make();
    helper->setInitialDirectoryPath();
    NSFileManager::defaultManager()->createDirectoryAtPath(helper->directoryPath()->path(), true);
    helper->setEntityName("AudioApp");
    helper->setSectionNameKeyPath("uppercaseFirstLetterOfName");
    helper->setSortKeyNamesAndSorters({{"appName", "localizedCaseInsensitiveCompare:"}});
    helper->fetchedResultsController();
    return helper;
}

// Returns the reader's best time divided by the plain loop's, so 3 s against 2 s gives 1.5 and a
// lower figure is better. Both loops walk the same devicePaths.
double tagReadRatio(const std::string& root) {
    const char* kinds[][2] = {{"id3-tags.mp3", "mp3"}, {"itunes-tags.m4a", "m4a"}, {"tone.wav", "wav"}};
    std::vector<std::string> devicePaths;
    for (int i = 0; i < kFiles; ++i) {
        // The kinds take turns: track0.mp3, track1.m4a, track2.wav, track3.mp3. With 2,000 files
        // that makes 667 MP3, 667 M4A and 666 WAV.
        const auto& kind = kinds[i % 3];
        std::string path = "/var/mobile/Media/track" + std::to_string(i) + "." + kind[1];
        fs::copy_file(fixture(kind[0]), root + path, fs::copy_options::overwrite_existing);
        devicePaths.push_back(path);
    }

    auto parser = ID3TagParser::make();
    long long found = 0;
    double reader = Bench::bestOf(
        5,
        [&] {
            for (const auto& path : devicePaths)
                if (auto tag = parser->parseAudioFileForID3Tag(NSURL::URLWithSchemeHostPath("file", "localhost", path)))
                    found += tag->title().has_value();
        },
        [&] { parser->setCoreDataHelper(makeHelper()); });

    double plain = Bench::bestOf(5, [&] {
        for (const auto& path : devicePaths) {
            TagLib::FileRef file(Device::shared().hostPath(path).c_str(), true, TagLib::AudioProperties::Average);
            if (file.isNull()) continue;
            if (auto tag = file.tag()) {
                TagLib::PropertyMap properties = tag->properties();
                // The sum has no meaning as a number. Adding flags, the track number and list
                // sizes gives each field that is read a use, as the reader's loop does with the
                // title.
                found += !tag->title().isEmpty() + !tag->album().isEmpty() + !tag->artist().isEmpty() + !tag->genre().isEmpty() +
                         tag->track() + properties["COMPOSER"].size() + properties["DATE"].size() + properties["COPYRIGHT"].size();
            }
            if (auto audio = file.audioProperties()) found += audio->lengthInMilliseconds();
        }
    });
    // found is shared by both loops, so it stays 0 only if neither of them read anything.
    if (found == 0) std::fprintf(stderr, "no tags were read\n");
    return reader / plain;
}

double magicMemoryGrowth(const std::string& root) {
    std::string library = hostMagicLibraryPath();
    if (library.empty()) throw std::runtime_error("the host has no libmagic");
    // copy_file does not create folders, so the library's folder must already exist under the
    // root.
    fs::copy_file(library, root + FileSearch::kMagicLibraryPath, fs::copy_options::overwrite_existing);
    const char* kinds[] = {"tone.wav", "id3-tags.mp3", "itunes-tags.m4a", "video.m4v"};
    std::vector<std::string> devicePaths;
    for (int i = 0; i < kFiles; ++i) {
        std::string path = "/var/mobile/Media/untyped" + std::to_string(i);
        fs::copy_file(fixture(kinds[i % 4]), root + path, fs::copy_options::overwrite_existing);
        devicePaths.push_back(path);
    }
    double at200 = 0;
    int audio = 0;
    for (int i = 0; i < kFiles; ++i) {
        audio += FileSearch::magicFileCheck(devicePaths[i]);
        // The first tenth of the checks is a warm-up, so one-time costs such as loading the
        // library are not counted as growth. With 2,000 files the sample is taken after number
        // 200, with 60 after number 6.
        if (i + 1 == kFiles / 10) at200 = Bench::residentMiB();
    }
    double growth = Bench::residentMiB() - at200;
    if (audio == 0) std::fprintf(stderr, "libmagic passed no file\n");
    // Resident memory can also shrink: 40.5 MiB at the end against 41 at the sample gives -0.5,
    // which is reported as 0.
    return growth < 0 ? 0 : growth;
}

}  // namespace

int main() {
    NSThread::markMainThread();
    std::string root = makeDevice();
    double ratio = tagReadRatio(root);
    double growth = magicMemoryGrowth(root);
    // Device is pointed away from the temporary tree before the tree is deleted. The error code
    // overload keeps a failed deletion from throwing and losing the figures.
    Device::shared().setRoot("/");
    std::error_code ignored;
    fs::remove_all(root, ignored);
    Bench::figure("tags.read_ratio", ratio);
    Bench::figure("magic.memory_growth_mib", growth);
    return 0;
}
