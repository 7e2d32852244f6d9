/*
 * Records the answers of an image picker in the order they arrive, so that a test can check them
 * after driving the picker.
 */
#pragma once

#include "kit/ui/ImagePicker.h"

#include <QList>
#include <QObject>
#include <QVariantMap>

// What an image picker told its delegate.
class Picked : public QObject, public kit::ImagePickerControllerDelegate {
public:
    void imagePickerController(kit::ImagePicker*, const QVariantMap& info) override { picked << info; }
    void imagePickerControllerDidCancel(kit::ImagePicker*) override { ++cancelled; }
    QList<QVariantMap> picked;
    int cancelled = 0;
};
