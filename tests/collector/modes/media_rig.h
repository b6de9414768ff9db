#pragma once

// Shared set-up of the media mode tests: the in-memory models, a fake web view and a driver.
#include "collector_rig.h"
#include "common/net/http_client.h"
#include "fake_web_view.h"
#include "local_http_server.h"
#include "test_doubles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

struct MediaRig : CollectorRig {
    common::HttpClient http;
};

inline QByteArray blob(int n, char seed)
{
    QByteArray b(n, Qt::Uninitialized);
    for (int i = 0; i < n; ++i) {
        b[i] = char(seed + i * 13);
    }
    return b;
}
