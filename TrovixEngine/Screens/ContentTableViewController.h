#pragma once
// The list of the audio files the catalogue holds for one installed app, in letter sections.
// The Apps screen pushes one for the app the user picks; the folder browser and the queue
// screen are built on it.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "GenericTableViewController.h"
#include "TrovixApp.h"

class ContentTableViewController : public GenericTableViewController {
public:
    // A list for that app: plain style, no Core Data helper.
    virtual void initWithTrovixApp(const std::shared_ptr<TrovixApp>& app);
    // The app's name becomes the title, and the sections are counted from its files.
    void viewDidLoad() override;

    // Counts every file of the app into its letter section, then sorts the section keys.
    void updateSectionsArray();
    // Counts one name into its section: the first character upper-cased, "#" for a digit; a
    // nil or empty name counts nowhere.
    void updateSectionsArray(const std::optional<std::string>& name);

    // Playback stops when the app is left: the full-screen player pauses, direct playback
    // stops.
    virtual void pauseActiveSoundFile();
    virtual void stopSoundFile();

    std::shared_ptr<TrovixApp> trovixApp() const { return trovixApp_; }
    void setTrovixApp(std::shared_ptr<TrovixApp> app) { trovixApp_ = std::move(app); }
    // Section key to the number of names in it.
    const std::map<std::string, long>& sections() const { return sections_; }
    // The keys of sections in case-insensitive order ("#" before the letters).
    const std::vector<std::string>& sectionsSorted() const { return sectionsSorted_; }

    std::string className() const override { return "ContentTableViewController"; }

protected:
    std::map<std::string, long> sections_;
    std::vector<std::string> sectionsSorted_;

private:
    std::shared_ptr<TrovixApp> trovixApp_;
};
