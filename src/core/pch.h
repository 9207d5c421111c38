// Precompiled headers of a layer that uses Qt Core only; the network and
// widget layers add theirs (pch_network.h, pch_widgets.h).
#pragma once
#ifdef __cplusplus
#include <qcoro/qcorotask.h>
#include <QtCore>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>
#endif
