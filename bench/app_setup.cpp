#include "app_setup.h"

#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "app/billing_record.h"
#include "app/billing_report.h"
#include "app/report_lines.h"
#include "app/viewer_run.h"
#include "app/startup.h"
#include "lists/line_store.h"
#include "lists/list_browser.h"
#include "platform/process.h"
#include "screen/console.h"
#include "windows/window_stack.h"

namespace bench {

void startModules() {
    platform::startTestMode();
    app::startLowerLayers();
}

void useHome(const std::string& directory) {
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

void fillStore(const std::string& directory, std::size_t count) {
    std::FILE* file = std::fopen((directory + "/BILLHIS.PV").c_str(), "rb");
    if (file == nullptr) {
        std::perror(directory.c_str());
        std::exit(1);
    }
    std::vector<std::uint8_t> bytes(count * app::billingRecordSize);
    const std::size_t got = std::fread(bytes.data(), app::billingRecordSize, count, file);
    std::fclose(file);
    lists::initLineStore();
    for (std::size_t i = 0; i < got; ++i) {
        const app::BillingRecord record = app::billingRecordFromBytes(bytes.data() + i * app::billingRecordSize);
        lists::appendLine(app::reportLine(record, static_cast<std::uint16_t>(i + 1)));
    }
}

void releaseFreedMemory() { malloc_trim(0); }

}  // namespace bench
