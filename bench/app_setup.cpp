#include "app_setup.h"

#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "billing/billing_record.h"
#include "lists/line_store.h"
#include "lists/list_browser.h"
#include "platform/dos_files.h"
#include "platform/process.h"
#include "reports/report_lines.h"
#include "run/startup.h"
#include "run/viewer_run.h"
#include "screen/console.h"
#include "viewer/billing_report.h"
#include "viewer/history_lines.h"
#include "viewer/viewer_views.h"
#include "windows/window_stack.h"

namespace bench {

namespace {

// The viewer's views as its run keeps them, for every benchmark.
app::ViewerViews views;

}  // namespace

void startModules() {
    platform::startTestMode();
    app::startLowerLayers();
    // The benchmarks' exports go to scratch files: no input to keep from them.
    views.inputs = platform::KeptFiles{};
    app::viewerViews = &views;
}

void useHome(const std::string& directory) {
    // The home is kept with a closing backslash, so "/data/home" becomes "/data/home\".
    // fillStoreWith takes the plain directory instead and adds its own forward slash.
    app::homeDirectory = text::Text<>(directory + "\\");
    app::monthFilter = 0;
    app::readSetupFile();
}

void setListWindow() {
    windows::WindowSlot& slot = windows::windowSlots[1];
    slot.left = 3;
    slot.top = 6;
    slot.right = 77;
    slot.bottom = 24;
    slot.title = text::Text<80>();
}

void fillStoreWith(const std::string& directory, const std::vector<std::uint64_t>& places) {
    const std::string path = directory + "/BILLHIS.PV";
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        std::perror(path.c_str());
        std::exit(1);
    }
    std::vector<std::uint8_t> bytes;
    std::uint8_t block[1 << 16];
    for (std::size_t n; (n = std::fread(block, 1, sizeof block, file)) > 0;)
        bytes.insert(bytes.end(), block, block + n);
    std::fclose(file);
    lists::initLineStore();
    auto lines = std::make_unique<app::HistoryLines>();
    if (!platform::openForReading(lines->file, path)) {
        std::perror(path.c_str());
        std::exit(1);
    }
    lines->size = bytes.size();
    lists::setLineLayout(app::historyLineLayout(std::move(lines)));
    for (const std::uint64_t place : places) {
        if ((place + 1) * app::billingRecordSize > bytes.size()) break;
        lists::appendKeyedLine(app::historyLineKey(place, bytes.data() + place * app::billingRecordSize));
    }
}

void fillStore(const std::string& directory, std::size_t count) {
    std::vector<std::uint64_t> places(count);
    for (std::size_t i = 0; i < count; ++i) places[i] = i;
    fillStoreWith(directory, places);
}

void releaseFreedMemory() { malloc_trim(0); }

}  // namespace bench
