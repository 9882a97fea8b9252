#include "viewer/viewer_views.h"

namespace app {

ViewerViews* viewerViews = nullptr;

}  // namespace app
