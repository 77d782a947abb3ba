/*
 * Starts an animation in a picture box found by window and component name. Any failed lookup, a
 * component of another type or a deleted widget gives false before the file is touched.
 */
#include "platform/PictureBoxAnimation.h"

#include "platform/PicBoxWidget.h"
#include "platform/QtText.h"
#include "platform/Registry.h"

namespace vantrel::platform {

bool PlayAnimationInPictureBox(const PicBoxRef& box, std::string_view path, const picture::Rect& place) {
    LoadedWindow* window = findWindow(box.windowName());
    LoadedComponent* component = window ? window->component(box.componentName()) : nullptr;
    if (!component || component->description.type != ComponentType::PicBox || !component->widget)
        return false;
    // A picture box component is always given a PicBoxWidget.
    auto* widget = static_cast<PicBoxWidget*>(component->widget.data());
    // The place stays in client pixels here; the widget adds its own border inset.
    return widget->playAnimation(fromUtf8(path), QRect(place.left, place.top, place.width, place.height));
}

}  // namespace vantrel::platform
