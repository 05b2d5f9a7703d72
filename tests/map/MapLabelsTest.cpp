/*
 * Checks the names and land drawn from the base map in the source tree, so a change to that data
 * can fail these tests as well as a change to the renderer. Most tests turn a place and a distance
 * into a View, ask the one shared renderer for labels or a picture, and then look labels up by
 * text or carry their positions back to the plane. There they are compared with the map's own
 * outlines and places. The last two tests build their pictures by hand, for the loupe and for a
 * picture larger than its view.
 */
#include "map/MapCamera.h"
#include "map/MapRenderer.h"
#include "map/MapSessionMemory.h"

#include <QFile>
#include <QImage>

#include <algorithm>
#include <cmath>

#include <gtest/gtest.h>

namespace vt {
namespace {

// Reads the map once, on the first call, and keeps it until the program ends, so pointers into it
// stay good across tests. The result is null when the file does not open or BaseMap::read gives
// nothing back; tests that go through the map's places themselves assert on it first.
const BaseMap* shippedMap()
{
    static const std::optional<BaseMap> map = [] {
        QFile file(QStringLiteral(VT_SOURCE_DIR "/resources/BaseMap/base-map.bin"));
        return file.open(QIODevice::ReadOnly) ? BaseMap::read(file.readAll()) : std::nullopt;
    }();
    return map ? &*map : nullptr;
}

// The renderer is built on a pointer to the shared map. Calling shippedMap() while constructing
// this static means the map is finished first, and is therefore destroyed after the renderer that
// points to it.
const MapRenderer& shippedRenderer()
{
    static const MapRenderer renderer(shippedMap());
    return renderer;
}

// The map window's view of a region `meters` high and wide around a place,
// as the map shows a pin's region: the picture's top-left corner on the
// plane and its map points per point.
const QSizeF kWindow(1200, 800);
struct View {
    double originX;
    double originY;
    double scale;
};
// The camera's starting scale of 1 is only a placeholder: the scale that counts is read after the
// target for the wanted distances has been applied. It then turns half the picture's size into map
// points.
View regionAround(Coordinate at, double meters, QSizeF size = kWindow)
{
    MapCamera camera({ size.width(), size.height() }, MapProjection::point(at), 1);
    camera.apply(camera.targetForDistances(at, meters, meters));
    // The origin is measured back from the place itself, so the place falls in the middle of the
    // picture, at (600, 400) for kWindow. The island test reads that very pixel. Nothing is
    // wrapped here: close to the 180th meridian the origin may lie west of the world's edge, and
    // code using it has to allow for that.
    const MapPoint c = MapProjection::point(at);
    return { c.x - size.width() / 2 * camera.scale(), c.y - size.height() / 2 * camera.scale(),
        camera.scale() };
}

// The rectangles in keepFree are in the picture's points, like the label boxes that come back, not
// in map points.
QList<MapRenderer::Label> labelsAround(Coordinate at, double meters, const QList<QRectF>& keepFree = {})
{
    const View v = regionAround(at, meters);
    return shippedRenderer().labels(v.originX, v.originY, v.scale, kWindow, keepFree);
}

// Finds the first label with exactly this text, whatever its kind, or null. The pointer leads into
// the list passed in, so the caller has to keep that list in a variable while using the result; a
// label found in a temporary list would be gone by the next statement.
const MapRenderer::Label* named(const QList<MapRenderer::Label>& labels, const QString& name)
{
    const auto it = std::find_if(
        labels.begin(), labels.end(), [&](const MapRenderer::Label& l) { return l.text == name; });
    return it == labels.end() ? nullptr : &*it;
}

// Whether the map point lies inside the named country's finest outline.
bool insideCountry(const QString& country, MapPoint at)
{
    // Casts a ray from the point and counts the outline edges it crosses; an odd count means
    // inside. The map is used without a null check, so callers assert on shippedMap() beforehand.
    const BaseMap* map = shippedMap();
    const int level = int(BaseMap::Level::fine);
    const BaseMap::Layer* areas = map->layer(BaseMap::Kind::countryAreas, BaseMap::Level::fine);
    // Outlines are stored in grid units, so the point is converted to them. Its x is wrapped
    // first, because a label drawn across the 180th meridian can have an x beyond the world's edge
    // while the outline's points lie on the other side.
    const double x = MapProjection::wrapX(at.x) / BaseMap::gridToMapPoints;
    const double y = at.y / BaseMap::gridToMapPoints;
    for (const BaseMap::Place& place : map->places()) {
        if (place.kind != BaseMap::Place::Kind::country || place.name != country)
            continue;
        // One flag runs through all rings of the country. A point on any one of several islands is
        // crossed an odd number of times, while a point in a hole is crossed by the outer ring and
        // the hole's ring and comes out even, so outside.
        bool odd = false;
        for (std::uint32_t r = 0; r < place.areaCount[level]; ++r) {
            // The country's rings follow each other in the layer, starting at areaFirst. A ring's
            // points run from its own entry in starts up to the next entry, which is not included,
            // so starts needs one entry more than there are rings.
            const qsizetype path = qsizetype(place.areaFirst[level]) + r;
            const std::uint32_t from = areas->starts.at(path), to = areas->starts.at(path + 1);
            // j trails i by one point and begins at the ring's last one, so the edge that closes
            // the ring is tested too.
            for (std::uint32_t i = from, j = to - 1; i < to; j = i++) {
                const BaseMap::Point a = areas->points.at(i), b = areas->points.at(j);
                // The first half holds only if the edge's ends lie on different sides of y, which
                // also rules out level edges and with them a division by zero. A corner shared by
                // two edges is not counted twice where the outline passes through it. For an edge
                // from (0, 0) to (10, 10) and y = 4, the crossing is at x = 4, so a point at x = 3
                // flips the flag and one at x = 5 does not.
                if ((a.y > y) != (b.y > y) && x < a.x + (y - a.y) * double(b.x - a.x) / double(b.y - a.y))
                    odd = !odd;
            }
        }
        return odd;
    }
    // No country place has this name. The answer is then the same as for a point outside, so a
    // label whose text is not a country's name on the map fails the check.
    return false;
}

// The way back from a picture position to the plane: in a view from regionAround, (600, 400) gives
// the place's own point again. The x is left unwrapped, which is why insideCountry wraps it and
// the distance check goes through shortestDX.
MapPoint mapPointOf(const View& v, QPointF picture)
{
    return { v.originX + picture.x() * v.scale, v.originY + picture.y() * v.scale };
}

struct Capital {
    const char* country;
    const char* capital;
    Coordinate at;
};
// Names are compared letter for letter with the map's, so they follow its spelling down to the
// apostrophes: Saint John’s has a curly one, Saint George's a straight one. A respelled place in
// the map data needs the same change here.
const Capital kCapitals[] = {
    { "Afghanistan", "Kabul", { 34.52813, 69.17233 } },
    { "Albania", "Tirana", { 41.3275, 19.81889 } },
    { "Algeria", "Algiers", { 36.73225, 3.08746 } },
    { "Andorra", "Andorra la Vella", { 42.50779, 1.52109 } },
    { "Angola", "Luanda", { -8.83682, 13.23432 } },
    { "Antigua and Barbuda", "Saint John’s", { 17.12096, -61.84329 } },
    { "Argentina", "Buenos Aires", { -34.61315, -58.37723 } },
    { "Armenia", "Yerevan", { 40.18111, 44.51361 } },
    { "Australia", "Canberra", { -35.28346, 149.12807 } },
    { "Austria", "Vienna", { 48.20849, 16.37208 } },
    { "Azerbaijan", "Baku", { 40.37767, 49.89201 } },
    { "Bahamas", "Nassau", { 25.05823, -77.34306 } },
    { "Bahrain", "Manama", { 26.22787, 50.58565 } },
    { "Bangladesh", "Dhaka", { 23.7104, 90.40744 } },
    { "Barbados", "Bridgetown", { 13.10732, -59.62021 } },
    { "Belarus", "Minsk", { 53.9, 27.56667 } },
    { "Belgium", "Brussels", { 50.85045, 4.34878 } },
    { "Belize", "Belmopan", { 17.25, -88.76667 } },
    { "Benin", "Porto-Novo", { 6.49646, 2.60359 } },
    { "Bhutan", "Thimphu", { 27.46609, 89.64191 } },
    { "Bolivia", "Sucre", { -19.03332, -65.26274 } },
    { "Bosnia and Herzegovina", "Sarajevo", { 43.84864, 18.35644 } },
    { "Botswana", "Gaborone", { -24.65451, 25.90859 } },
    { "Brazil", "Brasília", { -15.77972, -47.92972 } },
    { "Brunei", "Bandar Seri Begawan", { 4.89035, 114.94006 } },
    { "Bulgaria", "Sofia", { 42.69751, 23.32415 } },
    { "Burkina Faso", "Ouagadougou", { 12.36566, -1.53388 } },
    { "Burundi", "Gitega", { -3.42708, 29.92463 } },
    { "Cambodia", "Phnom Penh", { 11.56245, 104.91601 } },
    { "Cameroon", "Yaoundé", { 3.86667, 11.51667 } },
    { "Canada", "Ottawa", { 45.41117, -75.69812 } },
    { "Cape Verde", "Praia", { 14.93152, -23.51254 } },
    { "Central African Republic", "Bangui", { 4.36122, 18.55496 } },
    { "Chad", "N'Djamena", { 12.10672, 15.0444 } },
    { "Chile", "Santiago", { -33.45694, -70.64827 } },
    { "China", "Beijing", { 39.9075, 116.39723 } },
    { "Colombia", "Bogotá", { 4.60971, -74.08175 } },
    { "Comoros", "Moroni", { -11.70216, 43.25506 } },
    { "Costa Rica", "San José", { 9.93333, -84.08333 } },
    { "Croatia", "Zagreb", { 45.81444, 15.97798 } },
    { "Cuba", "Havana", { 23.13302, -82.38304 } },
    { "Cyprus", "Nicosia", { 35.17531, 33.3642 } },
    { "Czechia", "Prague", { 50.08804, 14.42076 } },
    { "DR Congo", "Kinshasa", { -4.32758, 15.31357 } },
    { "Denmark", "Copenhagen", { 55.67594, 12.56553 } },
    { "Djibouti", "Djibouti", { 11.58901, 43.14503 } },
    { "Dominica", "Roseau", { 15.30174, -61.38808 } },
    { "Dominican Republic", "Santo Domingo", { 18.47186, -69.89232 } },
    { "Ecuador", "Quito", { -0.22985, -78.52495 } },
    { "Egypt", "Cairo", { 30.06263, 31.24967 } },
    { "El Salvador", "San Salvador", { 13.68935, -89.18718 } },
    { "Equatorial Guinea", "Malabo", { 3.75578, 8.78166 } },
    { "Eritrea", "Asmara", { 15.33805, 38.93184 } },
    { "Estonia", "Tallinn", { 59.43696, 24.75353 } },
    { "Eswatini", "Mbabane", { -26.31667, 31.13333 } },
    { "Ethiopia", "Addis Ababa", { 9.02497, 38.74689 } },
    { "Fiji", "Suva", { -18.14161, 178.44149 } },
    { "Finland", "Helsinki", { 60.16952, 24.93545 } },
    { "France", "Paris", { 48.85341, 2.3488 } },
    { "Gabon", "Libreville", { 0.39241, 9.45356 } },
    { "Gambia", "Banjul", { 13.45274, -16.57803 } },
    { "Georgia", "Tbilisi", { 41.69411, 44.83368 } },
    { "Germany", "Berlin", { 52.52437, 13.41053 } },
    { "Ghana", "Accra", { 5.55602, -0.1969 } },
    { "Greece", "Athens", { 37.98376, 23.72784 } },
    { "Grenada", "Saint George's", { 12.05288, -61.75226 } },
    { "Guatemala", "Guatemala City", { 14.64072, -90.51327 } },
    { "Guinea", "Conakry", { 9.53795, -13.67729 } },
    { "Guinea-Bissau", "Bissau", { 11.86357, -15.59767 } },
    { "Guyana", "Georgetown", { 6.80448, -58.15527 } },
    { "Haiti", "Port-au-Prince", { 18.54349, -72.33881 } },
    { "Honduras", "Tegucigalpa", { 14.0818, -87.20681 } },
    { "Hungary", "Budapest", { 47.49835, 19.04045 } },
    { "Iceland", "Reykjavík", { 64.13548, -21.89541 } },
    { "India", "New Delhi", { 28.63576, 77.22445 } },
    { "Indonesia", "Jakarta", { -6.21462, 106.84513 } },
    { "Iran", "Tehran", { 35.69439, 51.42151 } },
    { "Iraq", "Baghdad", { 33.34058, 44.40088 } },
    { "Ireland", "Dublin", { 53.33306, -6.24889 } },
    { "Italy", "Rome", { 41.89193, 12.51133 } },
    { "Ivory Coast", "Yamoussoukro", { 6.82055, -5.27674 } },
    { "Jamaica", "Kingston", { 17.99702, -76.79358 } },
    { "Japan", "Tokyo", { 35.6895, 139.69171 } },
    { "Jordan", "Amman", { 31.95522, 35.94503 } },
    { "Kazakhstan", "Nur-Sultan", { 51.1801, 71.44598 } },
    { "Kenya", "Nairobi", { -1.28333, 36.81667 } },
    { "Kiribati", "Tarawa", { 1.3278, 172.97696 } },
    { "Kuwait", "Kuwait City", { 29.36972, 47.97833 } },
    { "Kyrgyzstan", "Bishkek", { 42.87, 74.59 } },
    { "Laos", "Vientiane", { 17.96667, 102.6 } },
    { "Latvia", "Riga", { 56.946, 24.10589 } },
    { "Lebanon", "Beirut", { 33.89332, 35.50157 } },
    { "Lesotho", "Maseru", { -29.31667, 27.48333 } },
    { "Liberia", "Monrovia", { 6.30054, -10.7969 } },
    { "Libya", "Tripoli", { 32.88743, 13.18733 } },
    { "Liechtenstein", "Vaduz", { 47.14151, 9.52154 } },
    { "Lithuania", "Vilnius", { 54.68916, 25.2798 } },
    { "Luxembourg", "Luxembourg", { 49.61167, 6.13 } },
    { "Madagascar", "Antananarivo", { -18.91368, 47.53613 } },
    { "Malawi", "Lilongwe", { -13.96692, 33.78725 } },
    { "Malaysia", "Kuala Lumpur", { 3.1412, 101.68653 } },
    { "Maldives", "Male", { 4.17521, 73.50916 } },
    { "Mali", "Bamako", { 12.65, -8.0 } },
    { "Malta", "Valletta", { 35.89968, 14.5148 } },
    { "Marshall Islands", "Majuro", { 7.08971, 171.38027 } },
    { "Mauritania", "Nouakchott", { 18.08581, -15.9785 } },
    { "Mauritius", "Port Louis", { -20.16194, 57.49889 } },
    { "Mexico", "Mexico City", { 19.42847, -99.12766 } },
    { "Micronesia", "Palikir - National Government Center", { 6.92477, 158.16109 } },
    { "Moldova", "Chisinau", { 47.00556, 28.8575 } },
    { "Monaco", "Monaco", { 43.73333, 7.41667 } },
    { "Mongolia", "Ulan Bator", { 47.90771, 106.88324 } },
    { "Montenegro", "Podgorica", { 42.44111, 19.26361 } },
    { "Morocco", "Rabat", { 34.01325, -6.83255 } },
    { "Mozambique", "Maputo", { -25.96553, 32.58322 } },
    { "Myanmar", "Nay Pyi Taw", { 19.745, 96.12972 } },
    { "Namibia", "Windhoek", { -22.55941, 17.08323 } },
    { "Nauru", "Yaren", { -0.55085, 166.9252 } },
    { "Nepal", "Kathmandu", { 27.70169, 85.3206 } },
    { "Netherlands", "Amsterdam", { 52.37403, 4.88969 } },
    { "New Zealand", "Wellington", { -41.28664, 174.77557 } },
    { "Nicaragua", "Managua", { 12.13282, -86.2504 } },
    { "Niger", "Niamey", { 13.51366, 2.1098 } },
    { "Nigeria", "Abuja", { 9.05785, 7.49508 } },
    { "North Korea", "Pyongyang", { 39.03385, 125.75432 } },
    { "North Macedonia", "Skopje", { 41.99646, 21.43141 } },
    { "Norway", "Oslo", { 59.91273, 10.74609 } },
    { "Oman", "Muscat", { 23.58413, 58.40778 } },
    { "Pakistan", "Islamabad", { 33.72148, 73.04329 } },
    { "Palau", "Ngerulmud", { 7.50077, 134.6238 } },
    { "Panama", "Panamá", { 8.9936, -79.51973 } },
    { "Papua New Guinea", "Port Moresby", { -9.47723, 147.15089 } },
    { "Paraguay", "Asunción", { -25.28646, -57.647 } },
    { "Peru", "Lima", { -12.04318, -77.02824 } },
    { "Philippines", "Manila", { 14.6042, 120.9822 } },
    { "Poland", "Warsaw", { 52.22977, 21.01178 } },
    { "Portugal", "Lisbon", { 38.71667, -9.13333 } },
    { "Qatar", "Doha", { 25.28545, 51.53096 } },
    { "Republic of the Congo", "Brazzaville", { -4.26613, 15.28318 } },
    { "Romania", "Bucharest", { 44.43225, 26.10626 } },
    { "Russia", "Moscow", { 55.75222, 37.61556 } },
    { "Rwanda", "Kigali", { -1.94995, 30.05885 } },
    { "Saint Kitts and Nevis", "Basseterre", { 17.2955, -62.72499 } },
    { "Saint Lucia", "Castries", { 13.9957, -61.00614 } },
    { "Saint Vincent and the Grenadines", "Kingstown", { 13.15527, -61.22742 } },
    { "Samoa", "Apia", { -13.83333, -171.76666 } },
    { "San Marino", "San Marino", { 43.93667, 12.44639 } },
    { "Saudi Arabia", "Riyadh", { 24.68773, 46.72185 } },
    { "Senegal", "Dakar", { 14.6937, -17.44406 } },
    { "Serbia", "Belgrade", { 44.80401, 20.46513 } },
    { "Seychelles", "Victoria", { -4.62001, 55.45501 } },
    { "Sierra Leone", "Freetown", { 8.48714, -13.2356 } },
    { "Singapore", "Singapore", { 1.28967, 103.85007 } },
    { "Slovakia", "Bratislava", { 48.14816, 17.10674 } },
    { "Slovenia", "Ljubljana", { 46.05108, 14.50513 } },
    { "Solomon Islands", "Honiara", { -9.43333, 159.95 } },
    { "Somalia", "Mogadishu", { 2.03711, 45.34375 } },
    { "South Africa", "Pretoria", { -25.74486, 28.18783 } },
    { "South Korea", "Seoul", { 37.566, 126.9784 } },
    { "South Sudan", "Juba", { 4.85165, 31.58247 } },
    { "Spain", "Madrid", { 40.4165, -3.70256 } },
    { "Sri Lanka", "Colombo", { 6.93548, 79.84868 } },
    { "Sudan", "Khartoum", { 15.55177, 32.53241 } },
    { "Suriname", "Paramaribo", { 5.86638, -55.16682 } },
    { "Sweden", "Stockholm", { 59.32938, 18.06871 } },
    { "Switzerland", "Bern", { 46.94809, 7.44744 } },
    { "Syria", "Damascus", { 33.5102, 36.29128 } },
    { "São Tomé and Príncipe", "São Tomé", { 0.33654, 6.72732 } },
    { "Tajikistan", "Dushanbe", { 38.53575, 68.77905 } },
    { "Tanzania", "Dodoma", { -6.17221, 35.73947 } },
    { "Thailand", "Bangkok", { 13.75398, 100.50144 } },
    { "Timor-Leste", "Dili", { -8.55861, 125.57361 } },
    { "Togo", "Lomé", { 6.12874, 1.22154 } },
    { "Tonga", "Nuku‘alofa", { -21.13938, -175.2018 } },
    { "Trinidad and Tobago", "Port of Spain", { 10.66668, -61.51889 } },
    { "Tunisia", "Tunis", { 36.81897, 10.16579 } },
    { "Turkmenistan", "Ashgabat", { 37.95, 58.38333 } },
    { "Tuvalu", "Funafuti", { -8.52425, 179.19417 } },
    { "Türkiye", "Ankara", { 39.91987, 32.85427 } },
    { "Uganda", "Kampala", { 0.31628, 32.58219 } },
    { "Ukraine", "Kyiv", { 50.45466, 30.5238 } },
    { "United Arab Emirates", "Abu Dhabi", { 24.45118, 54.39696 } },
    { "United Kingdom", "London", { 51.50853, -0.12574 } },
    { "United States", "Washington, D.C.", { 38.89511, -77.03637 } },
    { "Uruguay", "Montevideo", { -34.90328, -56.18816 } },
    { "Uzbekistan", "Tashkent", { 41.26465, 69.21627 } },
    { "Vanuatu", "Port-Vila", { -17.73648, 168.31366 } },
    { "Vatican City", "Vatican City", { 41.90268, 12.45414 } },
    { "Venezuela", "Caracas", { 10.48801, -66.87919 } },
    { "Vietnam", "Hanoi", { 21.0245, 105.84117 } },
    { "Yemen", "Sanaa", { 15.35472, 44.20667 } },
    { "Zambia", "Lusaka", { -15.40669, 28.28713 } },
    { "Zimbabwe", "Harare", { -17.82772, 31.05337 } },
};

TEST(MapLabelsTest, EveryCapitalIsNamedAt500KmAndItsCountryInsideItsOutline)
{
    // Stops the test at once without a map, since insideCountry would read through the null
    // pointer.
    ASSERT_TRUE(shippedMap());
    int countriesNamed = 0;
    for (const Capital& c : kCapitals) {
        // The region is 500 km high and wide, but the window is wider than high, so neighbouring
        // countries often share the picture and compete for room.
        const View v = regionAround(c.at, 500000);
        const QList<MapRenderer::Label> labels
            = shippedRenderer().labels(v.originX, v.originY, v.scale, kWindow);
        const QString capital = QString::fromUtf8(c.capital);
        // Only the text is looked up, so where a country and its capital share a name, as with
        // Monaco or Singapore, a label of either kind satisfies this.
        EXPECT_TRUE(named(labels, capital)) << c.capital << ", " << c.country;
        for (const MapRenderer::Label& l : labels) {
            // A country's name may be left out where it finds no room, so its absence is no
            // failure here. Labels of other countries are passed over as well; only the capital's
            // own country is counted and tested.
            if (l.kind != BaseMap::Place::Kind::country || l.text != QString::fromUtf8(c.country))
                continue;
            ++countriesNamed;
            EXPECT_TRUE(insideCountry(l.text, mapPointOf(v, l.box.center()))) << c.country;
        }
    }
    // Most countries show their own name around their capital.
    EXPECT_GT(countriesNamed, int(std::size(kCapitals)) / 2);
}

TEST(MapLabelsTest, NoNameIsDrawnFarFromItsPlace)
{
    struct Case {
        const char* what;
        Coordinate at;
    };
    // The 180th meridian among them: Fiji, Kiribati, Chukotka, the Aleutians,
    // the Chatham Islands, Tuvalu, Tonga, Samoa.
    const Case cases[] = {
        { "Suva", { -18.1416, 178.4415 } },
        { "Taveuni", { -16.85, -179.967 } },
        { "Tarawa", { 1.3278, 172.9790 } },
        { "Kiritimati", { 1.87, -157.40 } },
        { "Anadyr", { 64.7337, 177.5089 } },
        { "Adak", { 51.88, -176.64 } },
        { "the Chatham Islands", { -43.95, -176.56 } },
        { "Nuku\u02bbalofa", { -21.1394, -175.2049 } },
        { "Apia", { -13.8333, -171.7667 } },
        { "Paris", { 48.8534, 2.3488 } },
        { "Tokyo", { 35.6895, 139.6917 } },
        { "Manaus", { -3.1019, -60.025 } },
    };
    const BaseMap* map = shippedMap();
    ASSERT_TRUE(map);
    for (const Case& c : cases) {
        const View v = regionAround(c.at, 500000);
        const QList<MapRenderer::Label> labels
            = shippedRenderer().labels(v.originX, v.originY, v.scale, kWindow);
        // One factor, taken at the latitude of the view's centre, serves the whole picture. On
        // this projection it shrinks towards the poles, so distances near the upper and lower edge
        // are approximate; the limit of 200 km leaves ample room for that.
        const double metres = MapProjection::metersPerMapPoint(c.at.latitude);
        for (const MapRenderer::Label& l : labels) {
            const MapPoint drawn = mapPointOf(v, l.box.center());
            // A country's name may rightly stand hundreds of kilometres from the country's point,
            // so it is held to the outline and not to a distance.
            if (l.kind == BaseMap::Place::Kind::country) {
                EXPECT_TRUE(insideCountry(l.text, drawn)) << l.text.toStdString() << " around " << c.what;
                continue;
            }
            // The nearest place of that name, the short way across the meridian.
            double nearest = 1e300;
            // Several places can bear the same name, and the label does not say which of them it
            // stands for, so the closest one counts. If the map has no place of that name, the
            // huge starting value remains and the check below fails.
            for (const BaseMap::Place& p : map->places()) {
                if (p.name != l.text)
                    continue;
                // Place positions are in grid units and are scaled up to map points first. Without
                // the short way round, a label at 179.5° east and its place at 179.5° west would
                // seem 359 degrees apart instead of one.
                const double dx = MapProjection::shortestDX(drawn.x, p.at.x * BaseMap::gridToMapPoints);
                const double dy = p.at.y * BaseMap::gridToMapPoints - drawn.y;
                // Both differences are in map points; the factor turns their length into metres.
                nearest = std::min(nearest, std::hypot(dx, dy) * metres);
            }
            EXPECT_LT(nearest, 200000) << l.text.toStdString() << " around " << c.what;
        }
    }
}

struct Island {
    const char* name;
    Coordinate at;
};
// The test reads a single pixel at these coordinates, so an entry needs a point on the island's
// land, not just near it. In a bay or lagoon it would fail at 2 km, however well the island is
// drawn. Taveuni's point lies just east of the 180th meridian, so its views reach across it.
const Island kIslands[] = {
    { "Capri", { 40.55, 14.24 } },
    { "Bora Bora", { -16.5, -151.74 } },
    { "Malé", { 4.175, 73.509 } },
    { "Iona", { 56.3317, -6.4155 } },
    { "Helgoland", { 54.182, 7.886 } },
    { "Tongatapu", { -21.14, -175.2 } },
    { "Tahiti", { -17.65, -149.43 } },
    { "Moorea", { -17.54, -149.83 } },
    { "Rarotonga", { -21.23, -159.78 } },
    { "Upolu", { -13.92, -171.75 } },
    { "Nauru", { -0.53, 166.93 } },
    { "Kiritimati", { 1.87, -157.4 } },
    { "Viti Levu", { -17.8, 178.0 } },
    { "Vanua Levu", { -16.6, 179.2 } },
    { "Taveuni", { -16.85, -179.967 } },
    { "Chatham Island", { -44.02, -176.55 } },
    { "Adak", { 51.88, -176.64 } },
    { "Unalaska", { 53.87, -166.53 } },
    { "Iceland", { 64.9, -18.6 } },
    { "Malta", { 35.88, 14.45 } },
    { "Gozo", { 36.04, 14.25 } },
    { "Mallorca", { 39.6, 2.9 } },
    { "Ibiza", { 38.98, 1.43 } },
    { "Corsica", { 42.15, 9.1 } },
    { "Sardinia", { 40.1, 9.0 } },
    { "Sicily", { 37.5, 14.0 } },
    { "Crete", { 35.2, 24.9 } },
    { "Santorini", { 36.42, 25.43 } },
    { "Cyprus", { 35.0, 33.0 } },
    { "Jersey", { 49.21, -2.13 } },
    { "Isle of Man", { 54.23, -4.55 } },
    { "Mull", { 56.45, -5.95 } },
    { "Skye", { 57.3, -6.2 } },
    { "Orkney", { 59.0, -3.1 } },
    { "Shetland", { 60.3, -1.3 } },
    { "Streymoy", { 62.1, -6.95 } },
    { "Bornholm", { 55.13, 14.92 } },
    { "Gotland", { 57.5, 18.55 } },
    { "Madeira", { 32.75, -16.95 } },
    { "Tenerife", { 28.27, -16.6 } },
    { "São Miguel", { 37.78, -25.5 } },
    { "Zanzibar", { -6.13, 39.31 } },
    { "Mauritius", { -20.25, 57.55 } },
    { "Réunion", { -21.12, 55.53 } },
    { "Mahé", { -4.68, 55.47 } },
    { "Bali", { -8.4, 115.2 } },
    { "Phuket", { 7.9, 98.35 } },
    { "Jeju", { 33.38, 126.55 } },
    { "Okinawa", { 26.5, 127.95 } },
    { "Singapore", { 1.35, 103.82 } },
    { "Guam", { 13.45, 144.78 } },
    { "Barbados", { 13.17, -59.55 } },
    { "Grenada", { 12.12, -61.68 } },
    { "Bermuda", { 32.2949, -64.7814 } },
    { "Oahu", { 21.45, -158.0 } },
    { "Easter Island", { -27.12, -109.35 } },
    { "Santa Cruz, Galápagos", { -0.65, -90.4 } },
    { "Tristan da Cunha", { -37.11, -12.28 } },
    { "Saint Helena", { -15.96, -5.71 } },
    { "Spitsbergen", { 78.5, 16.5 } },
    { "Lord Howe Island", { -31.55, 159.08 } },
    { "Norfolk Island", { -29.03, 167.95 } },
    { "Tasmania", { -42.0, 146.5 } },
    { "Pitcairn", { -25.067, -130.1 } },
};

TEST(MapLabelsTest, EveryInhabitedIslandIsLandAtEveryZoom)
{
    // The sea colour has to come from the same style the pictures are drawn in, because the
    // comparison below is exact.
    const MapRenderer::Palette palette = MapRenderer::paletteFor(MapStyle::standardLight);
    QImage image(kWindow.toSize(), QImage::Format_RGB32);
    for (const Island& island : kIslands) {
        // At 2 km the outline itself must be right around the point. At 3,000 km one picture point
        // covers some 3.75 km, so an island as small as Iona shows only if the renderer keeps it
        // from vanishing between pixels.
        for (const double meters : { 2000.0, 50000.0, 500000.0, 3000000.0 }) {
            const View v = regionAround(island.at, meters);
            shippedRenderer().render(image, v.originX, v.originY, v.scale, MapStyle::standardLight, false);
            // The middle of the picture is where regionAround puts the island's point.
            const QColor seen = image.pixelColor(int(kWindow.width() / 2), int(kWindow.height() / 2));
            EXPECT_NE(seen, palette.sea) << island.name << " at " << meters << " m";
        }
    }
}

TEST(MapLabelsTest, CapitalsAndLargeTownsComeBeforeSmallerOnes)
{
    struct Case {
        const char* what;
        Coordinate at;
        double meters;
        // Names that have to appear; the view may show others besides.
        QStringList named;
    };
    const Case cases[] = {
        { "Capri at 500 km", { 40.55, 14.24 }, 500000, { "Rome", "Naples" } },
        { "Capri at 50 km", { 40.55, 14.24 }, 50000, { "Sorrento" } },
        { "Tokyo at 3,000 km", { 35.6895, 139.6917 }, 3000000, { "Tokyo", "Japan" } },
        { "Nicosia at 500 km", { 35.1753, 33.3642 }, 500000, { "Cyprus", "Nicosia" } },
        { "Manaus at 50 km", { -3.1019, -60.025 }, 50000, { "Manaus" } },
    };
    // The same place is asked for at two distances for Capri: from afar the large cities must be
    // there, and closer in a small town like Sorrento gets its turn.
    for (const Case& c : cases) {
        const QList<MapRenderer::Label> labels = labelsAround(c.at, c.meters);
        for (const QString& n : c.named)
            EXPECT_TRUE(named(labels, n)) << n.toStdString() << ", " << c.what;
        // A base inside a country is not named over it.
        EXPECT_FALSE(named(labels, QStringLiteral("Dhekelia"))) << c.what;
    }
}

TEST(MapLabelsTest, NamesKeepClearOfThePinsAndMoveBesideTheirPlace)
{
    // A pin's dot and picture over Capri's own point.
    const Coordinate capri { 40.5532, 14.2222 };
    // First the labels with nothing in the way, to learn where Capri's name stands by itself. The
    // list is kept because named() returns pointers into it.
    const QList<MapRenderer::Label> free = labelsAround(capri, 50000);
    ASSERT_TRUE(named(free, QStringLiteral("Capri")));
    // A label without a dot is written on its place. Only then is its position the town's own
    // point, from which the obstacles below are laid out.
    EXPECT_FALSE(named(free, QStringLiteral("Capri"))->dot);
    const QPointF centre = named(free, QStringLiteral("Capri"))->at;
    // The dot is 14 points across and centred on the town, reaching 7 to each side. The picture is
    // 60 points square and ends 15 above the town, so 8 points stay open between the two, and the
    // name can no longer stand where it did.
    const QRectF dot(centre - QPointF(7, 7), QSizeF(14, 14));
    const QRectF picture(centre.x() - 30, centre.y() - 75, 60, 60);
    const QList<MapRenderer::Label> labels = labelsAround(capri, 50000, { dot, picture });
    for (const MapRenderer::Label& l : labels) {
        EXPECT_FALSE(l.box.intersects(dot)) << l.text.toStdString();
        EXPECT_FALSE(l.box.intersects(picture)) << l.text.toStdString();
    }
    const MapRenderer::Label* moved = named(labels, QStringLiteral("Capri"));
    ASSERT_TRUE(moved);
    // A name moved aside carries a dot that marks its place. This has to be an assertion that
    // stops the test, since the next line reads the dot's position.
    ASSERT_TRUE(moved->dot);
    // The dot must stay by the town although the name has moved; 30 points allow a small shift but
    // not a dot at some other place.
    EXPECT_LT(QLineF(*moved->dot, centre).length(), 30);
}

TEST(MapLabelsTest, TheLoupesNamesKeepClearOfItsDots)
{
    // The loupe's picture around Manaus with a selection dot on the town's own point.
    const MapRegion region { { -3.1019, -60.025 }, 4, 4 };
    // The region's centre falls on the middle of this picture, at (85, 85), which is where the
    // selection dot goes further down.
    const MapSize size { 170, 170 };
    QImage dot(14, 14, QImage::Format_ARGB32_Premultiplied);
    dot.fill(Qt::red);
    const MapRenderer& renderer = shippedRenderer();
    // The same picture twice, differing only in the list of dots, so a change outside the dot can
    // only come from the names giving way to it.
    const QImage bare = renderer.snapshot(region, size, MapStyle::standardLight, {}, dot);
    const QImage dotted = renderer.snapshot(region, size, MapStyle::standardLight, { { 85, 85 } }, dot);
    // The loops take their bounds from the first picture and read both, so the sizes must agree
    // before any pixel is compared.
    ASSERT_EQ(bare.size(), dotted.size());
    // Beyond the dot itself the pictures differ: the name moved beside it.
    int moved = 0;
    for (int y = 0; y < bare.height(); ++y) {
        for (int x = 0; x < bare.width(); ++x) {
            // Pixels are counted here at two to a point: the dot's centre at 85 points is pixel
            // 170. Leaving out 16 pixels on each side covers the dot's half width of 7 points and
            // one point more for soft edges.
            if (std::abs(x - 170) <= 16 && std::abs(y - 170) <= 16)
                continue;
            moved += bare.pixel(x, y) != dotted.pixel(x, y);
        }
    }
    // A name written elsewhere changes far more than 20 pixels, while a few stray ones at the
    // dot's rim do not reach that number.
    EXPECT_GT(moved, 20);
}

TEST(MapLabelsTest, CountriesAreNamedWithinTheViewAPictureIsDrawnAround)
{
    // The map draws a picture 256 points larger than its view on every side;
    // a small window over Iona at about 500 km.
    const QSizeF picture(1032, 952);
    // The view begins 256 points into the picture on both axes: 520 + 2 * 256 = 1032 and 440 + 2 *
    // 256 = 952, so the two must be changed together. Both have their centre at (516, 476), where
    // Iona lies.
    const QRectF view(256, 256, 520, 440);
    const MapPoint c = MapProjection::point({ 56.3317, -6.4155 });
    // Map points per picture point. At Iona's latitude this comes to about 1.25 km, so the view
    // spans roughly 650 by 550 km.
    const double scale = 15103;
    // The origin is that of the large picture, not of the view. The view goes in as the last
    // argument, in the picture's own points.
    const QList<MapRenderer::Label> labels = shippedRenderer().labels(
        c.x - picture.width() / 2 * scale, c.y - picture.height() / 2 * scale, scale, picture, {}, view);
    const MapRenderer::Label* uk = named(labels, QStringLiteral("United Kingdom"));
    ASSERT_TRUE(uk);
    // A name centred in the 256 points around the view would be drawn but stay out of sight until
    // the map is panned.
    EXPECT_TRUE(view.contains(uk->box.center()));
    for (const MapRenderer::Label& l : labels) {
        // Only countries are held to the view; the names of towns belong to one spot and may lie
        // in the margin.
        if (l.kind == BaseMap::Place::Kind::country) {
            EXPECT_TRUE(view.contains(l.box.center())) << l.text.toStdString();
        }
    }
}

} // namespace
} // namespace vt
