/*
 * Lists the icons the screens use once, in an X-macro, and declares the functions that find, name
 * and paint them through the icon font or drawn fallbacks. Each enum value is the font's
 * codepoint, so a member converts straight to the character drawn. name() and fromName() turn
 * members into the font's names and back. The font is loaded lazily by the first call that needs
 * it, and setFontDisabled can force the fallback path at any time because available() reads the
 * flag on every call.
 */
#pragma once

#include <optional>

#include <QColor>
#include <QFont>
#include <QIcon>
#include <QString>

// Forward declarations are enough, since paint() takes both only by reference.
class QPainter;
class QRectF;

// The Material icon font shipped beside the program (from Debian's
// fonts-material-design-icons-iconfont), the icons the screens use, and drawn fallbacks where the
// font is missing.

namespace ovra::ui {

// Each entry is X(member, codepoint, text): the enumerator, its codepoint in the font and its name
// there. The list is expanded three times: into the enum below, the switch in name() and the table
// in fromName(). One new line here therefore reaches all three. Every line but the last ends in a
// backslash, so appending an entry means giving the current last line one. Members that would
// clash with C++ keywords carry a trailing underscore, as in delete_ and public_, while the text
// keeps the font's name.
#define OVRA_MATERIAL_ICONS(X)                                                                     \
    X(add, 0xe145, "add")                                                                          \
    X(delete_, 0xe872, "delete")                                                                   \
    X(replay, 0xe042, "replay")                                                                    \
    X(edit, 0xe3c9, "edit")                                                                        \
    X(close, 0xe5cd, "close")                                                                      \
    X(check, 0xe5ca, "check")                                                                      \
    X(search, 0xe8b6, "search")                                                                    \
    X(moreVert, 0xe5d4, "more_vert")                                                               \
    X(arrowBack, 0xe5c4, "arrow_back")                                                             \
    X(refresh, 0xe5d5, "refresh")                                                                  \
    X(settings, 0xe8b8, "settings")                                                                \
    X(dashboard, 0xe871, "dashboard")                                                              \
    X(language, 0xe894, "language")                                                                \
    X(dns, 0xe875, "dns")                                                                          \
    X(lan, 0xeb2f, "lan")                                                                          \
    X(vpnKey, 0xe0da, "vpn_key")                                                                   \
    X(visibility, 0xe8f4, "visibility")                                                            \
    X(visibilityOff, 0xe8f5, "visibility_off")                                                     \
    X(arrowDropDown, 0xe5c5, "arrow_drop_down")                                                    \
    X(expandMore, 0xe5cf, "expand_more")                                                           \
    X(chevronRight, 0xe5cc, "chevron_right")                                                       \
    X(contentCopy, 0xe14d, "content_copy")                                                         \
    X(upload, 0xf09b, "upload")                                                                    \
    X(download, 0xf090, "download")                                                                \
    X(speed, 0xe9e4, "speed")                                                                      \
    X(wifi, 0xe63e, "wifi")                                                                        \
    X(public_, 0xe80b, "public")                                                                   \
    X(shield, 0xe9e0, "shield")                                                                    \
    X(info, 0xe88e, "info")                                                                        \
    X(help, 0xe887, "help")                                                                        \
    X(person, 0xe7fd, "person")                                                                    \
    X(logout, 0xe9ba, "logout")                                                                    \
    X(login, 0xea77, "login")                                                                      \
    X(accountCircle, 0xe853, "account_circle")                                                     \
    X(link, 0xe157, "link")                                                                        \
    X(qrCode, 0xef6b, "qr_code")                                                                   \
    X(history, 0xe889, "history")                                                                  \
    X(tune, 0xe429, "tune")                                                                        \
    X(palette, 0xe40a, "palette")                                                                  \
    X(darkMode, 0xe51c, "dark_mode")                                                               \
    X(lightMode, 0xe518, "light_mode")                                                             \
    X(sort, 0xe164, "sort")                                                                        \
    X(filterList, 0xe152, "filter_list")                                                           \
    X(dragHandle, 0xe25d, "drag_handle")                                                           \
    X(schedule, 0xe8b5, "schedule")                                                                \
    X(error, 0xe000, "error")                                                                      \
    X(warning, 0xe002, "warning")                                                                  \
    X(folder, 0xe2c7, "folder")                                                                    \
    X(description, 0xe873, "description")                                                          \
    X(storage, 0xe1db, "storage")                                                                  \
    X(networkCheck, 0xe640, "network_check")                                                       \
    X(bolt, 0xea0b, "bolt")                                                                        \
    X(powerSettingsNew, 0xe8ac, "power_settings_new")                                              \
    X(playArrow, 0xe037, "play_arrow")                                                             \
    X(stop, 0xe047, "stop")                                                                        \
    X(home, 0xe88a, "home")                                                                        \
    X(apps, 0xe5c3, "apps")                                                                        \
    X(code, 0xe86f, "code")                                                                        \
    X(restore, 0xe8b3, "restore")                                                                  \
    X(backup, 0xe864, "backup")                                                                    \
    X(colorize, 0xe3b8, "colorize")                                                                \
    X(selectAll, 0xe162, "select_all")                                                             \
    X(done, 0xe876, "done")                                                                        \
    X(myLocation, 0xe55c, "my_location")                                                       \
    X(save, 0xe161, "save")                                                                        \
    X(undo, 0xe166, "undo")                                                                        \
    X(redo, 0xe15a, "redo")                                                                        \
    X(arrowUpward, 0xe5d8, "arrow_upward")                                                         \
    X(arrowDownward, 0xe5db, "arrow_downward")                                                     \
    X(brightness6, 0xe3ab, "brightness_6")                                                         \
    X(brightnessAuto, 0xe1ab, "brightness_auto")                                                   \
    X(contrast, 0xeb37, "contrast")                                                                \
    X(textFields, 0xe262, "text_fields")                                                           \
    X(networkPing, 0xebca, "network_ping")                                                         \
    X(adjust, 0xe39e, "adjust")                                                                    \
    X(poll, 0xe801, "poll")                                                                        \
    X(sync, 0xe627, "sync")                                                                        \
    X(viewCarousel, 0xe8eb, "view_carousel")                                                       \
    X(viewList, 0xe8ef, "view_list")                                                               \
    X(sortByAlpha, 0xe053, "sort_by_alpha")                                                        \
    X(accountBalanceWallet, 0xe850, "account_balance_wallet")                                      \
    X(arrowForward, 0xe5c8, "arrow_forward")                                                       \
    X(calendarToday, 0xe935, "calendar_today")                                                     \
    X(cardGiftcard, 0xe8f6, "card_giftcard")                                                       \
    X(chat, 0xe0b7, "chat")                                                                        \
    X(checkCircle, 0xe86c, "check_circle")                                                         \
    X(cloudDownload, 0xe2c0, "cloud_download")                                                     \
    X(cloudOff, 0xe2c1, "cloud_off")                                                               \
    X(dataUsage, 0xe1af, "data_usage")                                                             \
    X(email, 0xe0be, "email")                                                                      \
    X(expandLess, 0xe5ce, "expand_less")                                                           \
    X(lock, 0xe897, "lock")                                                                        \
    X(payment, 0xe8a1, "payment")                                                                  \
    X(personAdd, 0xe7fe, "person_add")                                                             \
    X(personOff, 0xe510, "person_off")                                                             \
    X(quiz, 0xf04c, "quiz")                                                                        \
    X(radioButtonUnchecked, 0xe836, "radio_button_unchecked")                                      \
    X(redeem, 0xe8b1, "redeem")                                                                    \
    X(send, 0xe163, "send")                                                                        \
    X(share, 0xe80d, "share")                                                                      \
    X(verifiedUser, 0xe8e8, "verified_user")                                                       \
    X(memory, 0xe322, "memory")                                                                    \
    X(dataSaverOff, 0xeff2, "data_saver_off")                                                      \
    X(devices, 0xe1b1, "devices")                                                                  \
    X(infoOutline, 0xe88f, "info_outline")                                                         \
    X(callSplit, 0xe0b6, "call_split")                                                             \
    X(stackedLineChart, 0xf22b, "stacked_line_chart")                                              \
    X(shuffle, 0xe043, "shuffle")                                                                  \
    X(addCircle, 0xe147, "add_circle")                                                             \
    X(restartAlt, 0xf053, "restart_alt")                                                           \
    X(errorOutline, 0xe001, "error_outline")                                                       \
    X(shoppingCart, 0xe8cc, "shopping_cart")                                                       \
    X(computer, 0xe30a, "computer")                                                                \
    X(timer, 0xe425, "timer")                                                                      \
    X(timeline, 0xe922, "timeline")                                                                \
    X(water, 0xf084, "water")                                                                      \
    X(deviceHub, 0xe335, "device_hub")                                                             \
    X(compress, 0xe94d, "compress")                                                                \
    X(polymer, 0xe8ab, "polymer")                                                                  \
    X(doubleArrow, 0xea50, "double_arrow")                                                         \
    X(api, 0xf1b7, "api")                                                                          \
    X(lockOpen, 0xe898, "lock_open")                                                               \
    X(build, 0xe869, "build")                                                                      \
    X(libraryBooks, 0xe02f, "library_books")                                                       \
    X(rocketLaunch, 0xeb9b, "rocket_launch")

// The underlying type is char16_t and each value is a codepoint, which is how hasGlyph() and
// paint() get the character to test and draw through QChar(char16_t(icon)). A cast can still form
// values outside the list, and name() answers those with an empty string.
enum class MaterialIcon : char16_t
{
// Turns X(add, 0xe145, "add") into add = 0xe145, leaving the text unused.
#define OVRA_MATERIAL_ICON_MEMBER(name, codepoint, text) name = codepoint,
    OVRA_MATERIAL_ICONS(OVRA_MATERIAL_ICON_MEMBER)
#undef OVRA_MATERIAL_ICON_MEMBER
};

namespace material_icons {

// Loads the icon font once: from the program's assets ("fonts/MaterialIcons-Regular.ttf"), else
// from the system's copy of the Debian package. False when neither is there.
bool available();
// The font's family name, empty when not available.
QString family();
// Builds the font from the loaded family even when available() is false. The pixel size is rounded
// and kept at least 1, so 0.4 gives 1 and 23.6 gives 24. Font merging is off, so a missing glyph
// is not taken from another font.
QFont font(double pixelSize);
// The icon's name in the font ("delete").
QString name(MaterialIcon icon);
// Matches the font's names exactly and case-sensitively: "delete" gives delete_, while "delete_"
// or "Delete" give nullopt.
std::optional<MaterialIcon> fromName(const QString &name);
// Whether the loaded font has a glyph for the icon.
bool hasGlyph(MaterialIcon icon);

// Paints the icon centred in `box`, its glyph size the box's shorter side. Without the font (or
// the glyph) it draws the nearest fallback of our own.
void paint(QPainter &painter, MaterialIcon icon, const QRectF &box, const QColor &color);
// A one-colour QIcon of the icon.
QIcon icon(MaterialIcon icon, const QColor &color, int size = 24);

// Forces the drawn fallbacks (tests of the fallback path).
void setFontDisabled(bool disabled);

} // namespace material_icons

} // namespace ovra::ui
