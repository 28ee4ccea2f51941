#pragma once
// The image-list control ondoImageList: a non-visual component of a form that holds images of one
// size in a platform image list (hImageList). A new control holds the eight 16 x 16 images of our
// own making that the program's design gives it (a folder, a document, a star, a heart, a gear, a
// globe, a leaf and a clock), drawn by BuiltInImages().
//
// Design-time settings ("_extentx", "_extenty", "size", "images", "version", "keycount", "keys"):
// "images" may hold a PNG strip of square images side by side, which then replaces the built-in
// images; data that is no such strip (the stored data of another image format) leaves the
// built-in images in place. The other keys are checked for their type and kept for reading back.

#include "platform/handles/handles.h"
#include "treecontrol/propertybag.h"

#include <QIcon>
#include <QObject>
#include <QString>
#include <cstdint>
#include <vector>

namespace ondo {

class ImageListControl : public QObject {
    Q_OBJECT
public:
    explicit ImageListControl(QObject* parent = nullptr);
    ~ImageListControl() override;
    ImageListControl(const ImageListControl&) = delete;
    ImageListControl& operator=(const ImageListControl&) = delete;

    QString Name() const { return m_name; }
    void SetName(const QString& name) { m_name = name; }

    void ReadProperties(const PropertyBag& bag);

    std::int16_t ImageCount() const;
    int ImageWidth() const { return m_size; }
    int ImageHeight() const { return m_size; }
    // The platform image list the tree views draw from; owned by this control.
    platform::Handle hImageList() const { return m_hIml; }

    // The eight images of a new control, drawn at `size` pixels (sharper where the screen is dense).
    static std::vector<QIcon> BuiltInImages(int size = 16);

private:
    void SetImages(int size, const std::vector<QIcon>& images);

    QString m_name;
    int m_size = 16;
    platform::Handle m_hIml = 0;
    std::int32_t m_count = 0;
};

} // namespace ondo
