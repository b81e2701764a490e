// The DTM interfaces belong to the generic library; the component's code keeps this name.
#pragma once

#include "tavrik/common/dtm_interfaces.h"
