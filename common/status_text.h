// The words a person reads for a status: its name and what it means, for the messages of the
// frame, tavrik-regsvr and the demo DTM.
#pragma once

#include "tavrik/common/com.h"
#include "tavrik/common/private_export.h"

#include <QString>

namespace tavrik {

// "CLASS_E_CLASSNOTAVAILABLE: the library makes no such class (0x80040111)"; a status of no
// name of ours is told as a success or failure with its code, "failure 0x80070005".
TAVRIK_UI_PRIVATE_EXPORT QString DescribeStatus(HRESULT hr);

}  // namespace tavrik
