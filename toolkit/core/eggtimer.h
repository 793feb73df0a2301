#pragma once

namespace OvGUI {

// A count-down: once started it is advanced by EggTimers every frame, and onComplete() is
// called in the frame in which its elapsed time reaches its length.
class EggTimer {
public:
	EggTimer() = default;
	virtual ~EggTimer();
	EggTimer(EggTimer const&) = delete;
	EggTimer& operator=(EggTimer const&) = delete;

	// Sets the length and starts the count again from 0.
	void setTimerLength(double seconds);
	void resetTimer() { elapsed = 0.0; }
	// Adds the timer to the running list; does not reset the elapsed time.
	void startTimer();
	void stopTimer();
	// Advances by dt; true (and onComplete called) when the time has run out.
	bool update(double dt);

	bool isRunning() const { return running; }
	double getElapsed() const { return elapsed; }
	double getLength() const { return length; }

protected:
	virtual void onComplete() = 0;

private:
	friend class EggTimers;

	double length = 1.0;
	double elapsed = 0.0;
	bool running = false;
};

} // namespace OvGUI
