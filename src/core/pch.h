// Precompiled headers shared by every library of the program.
#pragma once
#ifdef __cplusplus
#include <QtCore>
#include <QtGui>
#include <QtWidgets>
#include <QtNetwork>
#include <qcoro/qcorotask.h>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>
#endif
