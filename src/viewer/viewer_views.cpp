#include "viewer/viewer_views.h"

namespace app {

ViewerViews* viewerViews = nullptr;

std::optional<std::string> refuseEveryName(std::string_view) {
    return std::optional<std::string>("no input of the run is known yet");
}

}  // namespace app
