#pragma once

#include <cstddef>
#include <list>
#include <vector>

// Convex partition of simple polygons (with holes) by Hertel-Mehlhorn: the
// polygon is triangulated by ear clipping, then neighbouring pieces are
// merged across each diagonal whose removal keeps both of its ends convex.
// The result has at most four times as many pieces as the optimum.

struct TPPLPoint {
    float x = 0;
    float y = 0;

    bool operator==(const TPPLPoint &p_other) const { return x == p_other.x && y == p_other.y; }
    bool operator!=(const TPPLPoint &p_other) const { return !(*this == p_other); }
};

enum TPPLOrientation {
    TPPL_ORIENTATION_CW = -1,
    TPPL_ORIENTATION_NONE = 0,
    TPPL_ORIENTATION_CCW = 1,
};

class TPPLPoly {
    std::vector<TPPLPoint> points;
    bool hole = false;

public:
    void Init(int p_num_points) {
        points.assign(size_t(p_num_points), TPPLPoint());
        hole = false;
    }
    int GetNumPoints() const { return int(points.size()); }
    TPPLPoint &GetPoint(int p_index) { return points[size_t(p_index)]; }
    const TPPLPoint &GetPoint(int p_index) const { return points[size_t(p_index)]; }
    TPPLPoint &operator[](int p_index) { return points[size_t(p_index)]; }
    const TPPLPoint &operator[](int p_index) const { return points[size_t(p_index)]; }
    bool IsHole() const { return hole; }
    void SetHole(bool p_hole) { hole = p_hole; }

    // The sign of the area: counter-clockwise in a y-up frame is positive.
    TPPLOrientation GetOrientation() const;
    // Reverses the points when the orientation differs.
    void SetOrientation(TPPLOrientation p_orientation);
    void Invert();
};

using TPPLPolyList = std::list<TPPLPoly>;

class TPPLPartition {
public:
    // Joins each hole to its outline by a bridge to a visible vertex;
    // outlines counter-clockwise, holes clockwise. Returns 0 on failure.
    int RemoveHoles(TPPLPolyList *p_inpolys, TPPLPolyList *p_outpolys);
    // Ear clipping of one simple counter-clockwise polygon. Returns 0 on failure.
    int Triangulate_EC(TPPLPoly *p_poly, TPPLPolyList *p_triangles);
    int Triangulate_EC(TPPLPolyList *p_inpolys, TPPLPolyList *p_triangles);
    // Returns 0 on failure (a polygon that cannot be triangulated).
    int ConvexPartition_HM(TPPLPoly *p_poly, TPPLPolyList *p_parts);
    int ConvexPartition_HM(TPPLPolyList *p_inpolys, TPPLPolyList *p_parts);
};
