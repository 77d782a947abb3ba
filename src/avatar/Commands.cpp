#include "avatar/Commands.h"

namespace vantrel::avatar {

// Filled by the avatar commands; until then a click does nothing.
void OnOpenClicked() {}

void OnSaveClicked() {}

}  // namespace vantrel::avatar
