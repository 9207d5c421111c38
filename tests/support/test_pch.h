// Precompiled headers of the test binaries.
#pragma once
#ifdef __cplusplus
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <QtCore>
#include <QtGui>
#include <QtWidgets>
#include <QtTest>
#include <qcoro/qcorotask.h>
#endif
