// Precompiled headers of the test binaries.
#pragma once
#ifdef __cplusplus
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>
#include <QtCore>
#include <QtGui>
#include <QtTest>
#include <QtWidgets>

#include "support/record_printer.h"
#endif
