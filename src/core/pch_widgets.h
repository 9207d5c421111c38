// Precompiled headers of a layer that draws widgets.
#pragma once
#include "core/pch.h"
#ifdef __cplusplus
#include <QtGui>
#include <QtWidgets>
#endif
