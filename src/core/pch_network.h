// Precompiled headers of a layer that talks to the network.
#pragma once
#include "core/pch.h"
#ifdef __cplusplus
#include <QtNetwork>
#endif
