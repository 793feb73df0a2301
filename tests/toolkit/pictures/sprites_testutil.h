#pragma once

// Shared fixture of the picture tests: the recording renderer inside an open 2D bracket, and
// a reading of each recorded sprite quad as what it shows on the screen.

#include "render/recordingrenderer.h"
#include "render/renderer.h"
#include "render/texture.h"
#include "toolkit/core/shapes.h"
#include "toolkit/core/recording_testutil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace spritetest {

// A drawn sprite quad: its centre, the length and screen direction (degrees, counter-clockwise
// on screen) of the picture's own x axis (left to right in the texture) and y axis (top to
// bottom), and its alpha and blend mode. A mirrored picture shows as an x axis turned by
// 180 degrees relative to its y axis.
struct Quad {
	double cx = 0, cy = 0;
	double width = 0, height = 0;
	double xAngle = 0, yAngle = 0;
	double left = 0, top = 0;
	int alpha = 0;
	int blend = 0;
	TColor32 colour;
};

inline double ScreenAngle(double dx, double dy)
{
	double a = std::atan2(-dy, dx) * 57.29577951307855;
	if (a <= -180.0 + 1e-6)
		a += 360.0;
	return a;
}

inline Quad ReadQuad(TRecordingRenderer::TRecord const& r)
{
	Quad q;
	EXPECT_EQ(r.mVertices.size(), 4u);
	if (r.mVertices.size() != 4)
		return q;
	auto const& v = r.mVertices;
	q.left = v[0].mPos.x;
	q.top = v[0].mPos.y;
	for (int i = 0; i < 4; ++i) {
		q.cx += v[size_t(i)].mPos.x / 4.0;
		q.cy += v[size_t(i)].mPos.y / 4.0;
		q.left = std::min(q.left, double(v[size_t(i)].mPos.x));
		q.top = std::min(q.top, double(v[size_t(i)].mPos.y));
	}
	// Vertex 0 shows the texture's top-left, 1 its top-right and 3 its bottom-left.
	double const ux = v[1].mPos.x - v[0].mPos.x, uy = v[1].mPos.y - v[0].mPos.y;
	double const vx = v[3].mPos.x - v[0].mPos.x, vy = v[3].mPos.y - v[0].mPos.y;
	q.width = std::hypot(ux, uy);
	q.height = std::hypot(vx, vy);
	q.xAngle = ScreenAngle(ux, uy);
	q.yAngle = ScreenAngle(vx, vy);
	q.alpha = v[0].mDiffuse.Alpha();
	q.colour = v[0].mDiffuse;
	q.blend = r.mBlend;
	return q;
}

// The recording renderer in an open 2D bracket for as long as it lives; at its end the
// renderer and the singletons drawing touches are shut down.
class Recording {
public:
	Recording()
	{
		rec = tktest::OpenRecording();
	}
	~Recording()
	{
		tktest::CloseRecording();
		OvGUI::Shapes::deleteInstance();
	}
	Recording(Recording const&) = delete;
	Recording& operator=(Recording const&) = delete;

	std::vector<TRecordingRenderer::TRecord> draws() const
	{
		return rec->GetRecords(TRecordingRenderer::kDrawVertices);
	}
	std::vector<Quad> quads() const
	{
		std::vector<Quad> out;
		for (auto const& r : draws())
			out.push_back(ReadQuad(r));
		return out;
	}

	TRecordingRenderer* rec = nullptr;
};

class RecordingTest : public ::testing::Test {
protected:
	void SetUp() override
	{
		recording = std::make_unique<Recording>();
		rec = recording->rec;
	}
	void TearDown() override
	{
		recording.reset();
		rec = nullptr;
	}

	std::vector<TRecordingRenderer::TRecord> draws() const { return recording->draws(); }
	std::vector<Quad> quads() const { return recording->quads(); }

	std::unique_ptr<Recording> recording;
	TRecordingRenderer* rec = nullptr;
};

} // namespace spritetest
